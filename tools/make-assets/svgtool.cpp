// svgtool: turns the hand-written SVG sources into the exact SVG that
// rsvg-convert renders.
//
//   svgtool fill  TEMPLATE OUT [KEY=VALUE | KEY=@FILE]...
//       Replaces every {{KEY}} in TEMPLATE. A value starting with '@' is the
//       content of that file (itself filled with the same keys), so one
//       template can carry many small drawings.
//   svgtool sheet TEMPLATE OUT FRAMES [KEY=VALUE]...
//       Writes FRAMES copies of a 100x100 frame side by side. Per frame the
//       template sees {{I}} (0-based index), {{T}} (phase 0..1, exclusive,
//       for sheets that loop forward), {{P}} (0..1 inclusive, for sheets that
//       play forth and back), {{ROT}} (360*T), {{SIN}}, {{COS}} (of 2*pi*T),
//       {{TRI}} (0..1..0) and {{=EXPR}}: arithmetic on those names with
//       + - * / ( ), pi, sin, cos, abs, min, max, evaluated per frame.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

namespace {

using Vars = std::map<std::string, std::string>;

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", std::abs(v) < 1e-9 ? 0.0 : v);
  return buf;
}

// Tiny recursive-descent evaluator for {{=...}} in sheet frames.
struct Expr {
  const std::string& s;
  const std::map<std::string, double>& names;
  std::size_t i = 0;
  bool ok = true;

  void ws() { while (i < s.size() && s[i] == ' ') ++i; }
  bool eat(char c) {
    ws();
    if (i < s.size() && s[i] == c) { ++i; return true; }
    return false;
  }
  double primary() {
    ws();
    if (eat('(')) { double v = sum(); if (!eat(')')) ok = false; return v; }
    if (eat('-')) return -primary();
    if (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
      std::size_t used = 0;
      double v = std::stod(s.substr(i), &used);
      i += used;
      return v;
    }
    std::string id;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) id += s[i++];
    if (id.empty()) { ok = false; return 0; }
    if (id == "pi") return std::numbers::pi;
    if (id == "sin" || id == "cos" || id == "abs") {
      if (!eat('(')) { ok = false; return 0; }
      double a = sum();
      if (!eat(')')) ok = false;
      return id == "sin" ? std::sin(a) : id == "cos" ? std::cos(a) : std::abs(a);
    }
    if (id == "min" || id == "max") {
      if (!eat('(')) { ok = false; return 0; }
      double a = sum();
      if (!eat(',')) ok = false;
      double b = sum();
      if (!eat(')')) ok = false;
      return id == "min" ? std::min(a, b) : std::max(a, b);
    }
    auto it = names.find(id);
    if (it == names.end()) { ok = false; return 0; }
    return it->second;
  }
  double product() {
    double v = primary();
    while (true) {
      if (eat('*')) v *= primary();
      else if (eat('/')) v /= primary();
      else return v;
    }
  }
  double sum() {
    double v = product();
    while (true) {
      if (eat('+')) v += product();
      else if (eat('-')) v -= product();
      else return v;
    }
  }
};

// Single pass substitution; unknown keys are an error so a typo in the
// manifest cannot silently produce an empty picture.
bool fill(const std::string& text, const Vars& vars, std::string& out, int depth = 0) {
  out.clear();
  std::size_t pos = 0;
  while (true) {
    std::size_t open = text.find("{{", pos);
    if (open == std::string::npos) {
      out.append(text, pos, std::string::npos);
      return true;
    }
    std::size_t close = text.find("}}", open + 2);
    if (close == std::string::npos) {
      std::cerr << "svgtool: unterminated {{\n";
      return false;
    }
    out.append(text, pos, open - pos);
    std::string key = text.substr(open + 2, close - open - 2);
    if (!key.empty() && key[0] == '=') {
      std::map<std::string, double> names;
      for (const char* n : {"I", "T", "P", "N"}) {
        auto v = vars.find(n);
        if (v != vars.end()) names[n] = std::stod(v->second);
      }
      const std::string body = key.substr(1);
      Expr e{body, names};
      double v = e.sum();
      e.ws();
      if (!e.ok || e.i != e.s.size()) {
        std::cerr << "svgtool: bad expression {{" << key << "}}\n";
        return false;
      }
      out += num(v);
      pos = close + 2;
      continue;
    }
    auto it = vars.find(key);
    if (it == vars.end()) {
      std::cerr << "svgtool: no value for {{" << key << "}}\n";
      return false;
    }
    const std::string& value = it->second;
    if (!value.empty() && value[0] == '@') {
      std::string included, filled;
      if (depth > 4 || !readFile(value.substr(1), included)) {
        std::cerr << "svgtool: cannot include " << value.substr(1) << "\n";
        return false;
      }
      if (!fill(included, vars, filled, depth + 1)) return false;
      out += filled;
    } else {
      out += value;
    }
    pos = close + 2;
  }
}

bool parseVars(int argc, char** argv, int first, Vars& vars) {
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::cerr << "svgtool: bad argument " << arg << "\n";
      return false;
    }
    vars[arg.substr(0, eq)] = arg.substr(eq + 1);
  }
  return true;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

int usage() {
  std::cerr << "usage: svgtool fill TEMPLATE OUT [KEY=VALUE]...\n"
               "       svgtool sheet TEMPLATE OUT FRAMES [KEY=VALUE]...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string mode = argv[1];
  std::string tmpl;
  if (!readFile(argv[2], tmpl)) {
    std::cerr << "svgtool: cannot read " << argv[2] << "\n";
    return 1;
  }
  Vars vars;
  if (mode == "fill") {
    if (!parseVars(argc, argv, 4, vars)) return 2;
    std::string out;
    if (!fill(tmpl, vars, out)) return 1;
    return writeFile(argv[3], out) ? 0 : 1;
  }
  if (mode == "sheet") {
    if (argc < 5) return usage();
    const int frames = std::atoi(argv[4]);
    if (frames < 1 || frames > 64) {
      std::cerr << "svgtool: frame count out of range\n";
      return 2;
    }
    if (!parseVars(argc, argv, 5, vars)) return 2;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << frames * 100
        << "\" height=\"100\" viewBox=\"0 0 " << frames * 100 << " 100\">\n";
    for (int i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / frames;
      const double a = 2.0 * std::numbers::pi * t;
      vars["I"] = std::to_string(i);
      vars["N"] = std::to_string(frames);
      vars["P"] = num(frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0);
      vars["T"] = num(t);
      vars["ROT"] = num(360.0 * t);
      vars["SIN"] = num(std::sin(a));
      vars["COS"] = num(std::cos(a));
      vars["TRI"] = num(t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t);
      std::string frame;
      if (!fill(tmpl, vars, frame)) return 1;
      // Each frame is clipped to its own cell so nothing bleeds into a neighbour.
      svg << "<clipPath id=\"cell" << i << "\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"100\"/></clipPath>\n"
          << "<g transform=\"translate(" << i * 100 << ",0)\"><g clip-path=\"url(#cell" << i << ")\">\n"
          << frame << "\n</g></g>\n";
    }
    svg << "</svg>\n";
    return writeFile(argv[3], svg.str()) ? 0 : 1;
  }
  return usage();
}
