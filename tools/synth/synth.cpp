// synth: renders a sound recipe to a 44.1 kHz, 16-bit mono WAV file.
//
//   synth RECIPE OUT.wav
//
// A recipe is plain text, one statement a line, '#' starts a comment:
//   length S                  a one-shot sound S seconds long
//   loop BPM BEATS BARS       a music loop of whole bars; times are in beats
//                             and every tail that runs past the end wraps
//                             round to the start, so the seam cannot click
//   peak P                    normalise the mix so its peak is P (0..1)
//   note T D PITCH [k=v...]   one note at T lasting D
//   seq T STEP D [k=v...] P1 P2 ...
//                             notes every STEP from T; '-' is a rest and
//                             'C4+E4' a chord; rep=N repeats the row N times
// PITCH is a note name (C4, F#3, Bb5) or a frequency in Hz.
// Options: wave=sine|tri|square|saw|noise|pluck, amp=, a= (attack, s),
//   r= (release, s), dec= (exponential decay time, s), glide= (end pitch),
//   fm= (modulator ratio), idx= (modulation index), lp= (low-pass Hz),
//   hp= (high-pass Hz), vib= (vibrato depth in semitones, 5 Hz).
// A '#' at the start of a word starts a comment.
// Rendering is fully deterministic: noise comes from a fixed-seed generator.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Note {
  double start = 0;   // seconds
  double dur = 0;     // seconds
  double freq = 440;
  double freqEnd = 0;  // 0: no glide
  std::string wave = "sine";
  double amp = 0.5, attack = 0.005, release = 0.05, decay = 0;
  double fmRatio = 0, fmIndex = 0, lowPass = 0, highPass = 0, vibrato = 0;
};

struct Recipe {
  double length = 0;  // seconds
  bool loop = false;
  double secondsPerBeat = 1;
  double peak = 0.89;
  std::vector<Note> notes;
};

class Noise {
 public:
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }
 private:
  std::uint32_t state_ = 0x2545F491u;
};

bool parsePitch(const std::string& s, double& hz) {
  static const std::map<char, int> base{{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                        {'G', -2}, {'A', 0},  {'B', 2}};
  if (s.empty()) return false;
  if (std::isdigit(static_cast<unsigned char>(s[0]))) {
    try { hz = std::stod(s); } catch (...) { return false; }
    return hz > 0;
  }
  auto it = base.find(s[0]);
  if (it == base.end()) return false;
  int semis = it->second;
  std::size_t i = 1;
  while (i < s.size() && (s[i] == '#' || s[i] == 'b')) semis += (s[i++] == '#') ? 1 : -1;
  if (i >= s.size()) return false;
  int octave = 0;
  try { octave = std::stoi(s.substr(i)); } catch (...) { return false; }
  hz = 440.0 * std::pow(2.0, (semis + 12 * (octave - 4)) / 12.0);
  return true;
}

bool applyOption(Note& n, const std::string& key, const std::string& value, double timeScale) {
  try {
    if (key == "wave") { n.wave = value; return true; }
    if (key == "glide") return parsePitch(value, n.freqEnd);
    const double v = std::stod(value);
    if (key == "amp") n.amp = v;
    else if (key == "a") n.attack = v;
    else if (key == "r") n.release = v;
    else if (key == "dec") n.decay = v;
    else if (key == "fm") n.fmRatio = v;
    else if (key == "idx") n.fmIndex = v;
    else if (key == "lp") n.lowPass = v;
    else if (key == "hp") n.highPass = v;
    else if (key == "vib") n.vibrato = v;
    else if (key == "len") n.dur = v * timeScale;
    else return false;
    return true;
  } catch (...) {
    return false;
  }
}

bool parseRecipe(std::istream& in, Recipe& r, std::string& error) {
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // '#' opens a comment only at a word start, so F#4 stays a pitch.
    for (std::size_t h = line.find('#'); h != std::string::npos; h = line.find('#', h + 1)) {
      if (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1]))) {
        line.erase(h);
        break;
      }
    }
    std::istringstream ls(line);
    std::vector<std::string> tok;
    for (std::string t; ls >> t;) tok.push_back(t);
    if (tok.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    const double ts = r.loop ? r.secondsPerBeat : 1.0;
    try {
      if (tok[0] == "length" && tok.size() == 2) {
        r.length = std::stod(tok[1]);
      } else if (tok[0] == "loop" && tok.size() == 4) {
        const double bpm = std::stod(tok[1]);
        const int beats = std::stoi(tok[2]), bars = std::stoi(tok[3]);
        if (bpm <= 0 || beats <= 0 || bars <= 0) return fail("bad loop");
        r.loop = true;
        r.secondsPerBeat = 60.0 / bpm;
        r.length = beats * bars * r.secondsPerBeat;
      } else if (tok[0] == "peak" && tok.size() == 2) {
        r.peak = std::stod(tok[1]);
      } else if ((tok[0] == "note" && tok.size() >= 4) || (tok[0] == "seq" && tok.size() >= 5)) {
        const bool isSeq = tok[0] == "seq";
        Note proto;
        const double t0 = std::stod(tok[1]) * ts;
        const double step = isSeq ? std::stod(tok[2]) * ts : 0;
        proto.dur = std::stod(tok[isSeq ? 3 : 2]) * ts;
        int rep = 1;
        std::vector<std::string> pitches;
        for (std::size_t i = isSeq ? 4 : 3; i < tok.size(); ++i) {
          auto eq = tok[i].find('=');
          if (eq == std::string::npos) { pitches.push_back(tok[i]); continue; }
          const std::string k = tok[i].substr(0, eq), v = tok[i].substr(eq + 1);
          if (k == "rep") rep = std::stoi(v);
          else if (!applyOption(proto, k, v, ts)) return fail("bad option " + tok[i]);
        }
        if (pitches.empty()) return fail("no pitch");
        if (!isSeq && pitches.size() != 1) return fail("one pitch per note");
        for (int k = 0; k < rep; ++k) {
          for (std::size_t i = 0; i < pitches.size(); ++i) {
            if (pitches[i] == "-") continue;
            std::stringstream chord(pitches[i]);
            for (std::string p; std::getline(chord, p, '+');) {
              Note n = proto;
              n.start = t0 + step * (static_cast<double>(k * pitches.size() + i));
              if (!parsePitch(p, n.freq)) return fail("bad pitch " + p);
              r.notes.push_back(n);
            }
          }
        }
      } else {
        return fail("unknown statement " + tok[0]);
      }
    } catch (...) {
      return fail("bad number");
    }
  }
  if (r.length <= 0 || r.length > 60) {
    error = "length missing or out of range";
    return false;
  }
  return true;
}

double oscillator(const std::string& wave, double phase, Noise& noise) {
  const double p = phase - std::floor(phase);
  if (wave == "sine") return std::sin(kTwoPi * p);
  if (wave == "tri") return 1.0 - 4.0 * std::abs(p - 0.5);
  if (wave == "square") return p < 0.5 ? 0.7 : -0.7;
  if (wave == "saw") return 2.0 * p - 1.0;
  return noise.next();
}

double envelope(const Note& n, double t) {
  double e = n.attack > 0 ? std::min(1.0, t / n.attack) : 1.0;
  if (n.decay > 0) e *= std::exp(-t / n.decay);
  if (t > n.dur) e *= std::max(0.0, 1.0 - (t - n.dur) / std::max(n.release, 1e-4));
  return e;
}

// Adds one note into the mix; a loop wraps the note round its own length.
void render(const Note& n, std::vector<double>& mix, bool wrap, Noise& noise) {
  const long total = static_cast<long>(mix.size());
  const long first = std::lround(n.start * kRate);
  const long count = std::lround((n.dur + n.release) * kRate);
  const bool pluck = n.wave == "pluck";
  std::vector<double> ring;
  std::size_t ringPos = 0;
  if (pluck) {
    ring.resize(std::max<std::size_t>(2, static_cast<std::size_t>(kRate / n.freq)));
    for (auto& v : ring) v = noise.next();
  }
  double phase = 0, modPhase = 0, lp = 0, hpIn = 0, hpOut = 0;
  const double lpA = n.lowPass > 0 ? 1.0 - std::exp(-kTwoPi * n.lowPass / kRate) : 1.0;
  const double hpA = n.highPass > 0 ? 1.0 / (1.0 + kTwoPi * n.highPass / kRate) : 0.0;
  for (long i = 0; i < count; ++i) {
    long idx = first + i;
    if (wrap) idx = ((idx % total) + total) % total;
    else if (idx < 0 || idx >= total) continue;
    const double t = static_cast<double>(i) / kRate;
    double f = n.freq;
    if (n.freqEnd > 0) f = n.freq * std::pow(n.freqEnd / n.freq, std::min(1.0, t / std::max(n.dur, 1e-4)));
    if (n.vibrato > 0) f *= std::pow(2.0, n.vibrato / 12.0 * std::sin(kTwoPi * 5.0 * t));
    double s;
    if (pluck) {
      const std::size_t nextPos = (ringPos + 1) % ring.size();
      s = ring[ringPos];
      ring[ringPos] = 0.5 * (ring[ringPos] + ring[nextPos]) * 0.996;
      ringPos = nextPos;
    } else if (n.fmRatio > 0) {
      modPhase += f * n.fmRatio / kRate;
      s = std::sin(kTwoPi * (phase + n.fmIndex * std::sin(kTwoPi * modPhase) / kTwoPi));
      phase += f / kRate;
    } else {
      s = oscillator(n.wave, phase, noise);
      phase += f / kRate;
    }
    lp += lpA * (s - lp);
    s = lp;
    if (n.highPass > 0) {
      hpOut = hpA * (hpOut + s - hpIn);
      hpIn = s;
      s = hpOut;
    }
    mix[static_cast<std::size_t>(idx)] += s * n.amp * envelope(n, t);
  }
}

bool writeWav(const std::string& path, const std::vector<double>& mix) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff)); };
  auto u16 = [&](std::uint16_t v) { out.put(static_cast<char>(v & 0xff)); out.put(static_cast<char>(v >> 8)); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(mix.size() * 2);
  out.write("RIFF", 4); u32(36 + bytes); out.write("WAVE", 4);
  out.write("fmt ", 4); u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
  out.write("data", 4); u32(bytes);
  for (double v : mix) {
    const double c = std::clamp(v, -1.0, 1.0);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0))));
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: synth RECIPE OUT.wav\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "synth: cannot read " << argv[1] << "\n";
    return 1;
  }
  Recipe recipe;
  std::string error;
  if (!parseRecipe(in, recipe, error)) {
    std::cerr << "synth: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::vector<double> mix(static_cast<std::size_t>(std::lround(recipe.length * kRate)), 0.0);
  Noise noise;
  for (const Note& n : recipe.notes) render(n, mix, recipe.loop, noise);
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  if (peak > 0) {
    const double g = recipe.peak / peak;
    for (double& v : mix) v *= g;
  }
  if (!recipe.loop) {
    // A one-shot ends in silence: a 5 ms fade guards against a cut-off tail.
    const std::size_t fade = std::min<std::size_t>(mix.size(), kRate / 200);
    for (std::size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
  }
  return writeWav(argv[2], mix) ? 0 : 1;
}
