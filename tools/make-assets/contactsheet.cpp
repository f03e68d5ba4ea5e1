// contactsheet: lays the built letter tiles and icons out on one SVG page, at
// the largest and the smallest image set, the way the game shows them: tiles
// tinted with the default main colour over a white disc, icons tinted over
// their backing disc, switches and full-colour pictures as drawn.
//
//   contactsheet RES_DIR OUT.svg        (then: rsvg-convert OUT.svg > page.png)
#include <algorithm>
#include <array>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Packs three bytes into 24 bits and emits them as four 6-bit indexes into the alphabet: "Man" is
// 0x4D616E, giving 19, 22, 5, 46 and so "TWFu".
std::string base64(const std::string& in) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    // Plain char may be signed; without the casts a byte of 0x80 or more would be sign-extended
    // and spoil the neighbouring bits.
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                       (static_cast<unsigned char>(in[i + 1]) << 8) | static_cast<unsigned char>(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
  }
  // One or two bytes are left over. The output is padded to four characters: "M" becomes "TQ=="
  // and "Ma" becomes "TWE=".
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Embeds the picture's bytes, so the finished page doesn't refer to files on disk. When the file
// can't be opened, uri is left unchanged.
bool dataUri(const fs::path& png, std::string& uri) {
  std::ifstream in(png, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  uri = "data:image/png;base64," + base64(ss.str());
  return true;
}

// Collects the SVG elements in drawing order, later ones covering earlier ones. The missing count
// decides the exit code.
struct Page {
  std::ostringstream body;
  int missing = 0;

  // A picture that can't be opened leaves a red frame of the same size and the run goes on, so the
  // layout holds and one run reports every gap. The filter is the id of an SVG filter, or null for
  // none; "main" is defined in the header that main() writes.
  void image(const fs::path& png, double x, double y, double w, double h, const char* filter) {
    std::string uri;
    if (!dataUri(png, uri)) {
      std::cerr << "contactsheet: missing " << png << "\n";
      ++missing;
      body << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
           << "' fill='none' stroke='red' stroke-width='3'/>\n";
      return;
    }
    body << "<image x='" << x << "' y='" << y << "' width='" << w << "' height='" << h << "' href='" << uri
         << "'" << (filter ? std::string(" filter='url(#") + filter + ")'" : std::string()) << "/>\n";
  }
  // Here y is the text's baseline, not its top. The text goes in unescaped, so it must not contain
  // '<' or '&'.
  void label(double x, double y, const std::string& text) {
    body << "<text x='" << x << "' y='" << y << "' font-family='DejaVu Sans' font-size='18' fill='#333'>" << text
         << "</text>\n";
  }
};

}  // namespace

// Lays the sections out from top to bottom with y as the running position. Wrong usage returns 2.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: contactsheet RES_DIR OUT.svg\n";
    return 2;
  }
  const fs::path res = argv[1];
  Page page;
  const int width = 2000;
  double y = 40;
  // Pixels are shown at their real size, so the small set reads as small.
  for (const char* suffix : {"-2560", "-960"}) {
    page.label(20, y, std::string("letter tiles ") + suffix);
    y += 16;
    const double edge = std::string(suffix) == "-2560" ? 256 : 96;
    // Tiles advance by 0.9 of their edge, so their boxes overlap slightly. At 256 the step is
    // 230.4 and 1960 / 230.4 gives 8 per row; at 96 it gives 22.
    const int perRow = static_cast<int>((width - 40) / (edge * 0.9));
    for (int i = 0; i < 26; ++i) {
      const double x = 20 + (i % perRow) * edge * 0.9;
      const double yy = y + (i / perRow) * edge * 0.9;
      // The disc has to come before the tile, or it would cover the letter.
      page.body << "<circle cx='" << x + edge / 2 << "' cy='" << yy + edge / 2 << "' r='" << edge * 0.4
                << "' fill='#fff'/>\n";
      page.image(res / "images/Letters" / (std::string("letter") + static_cast<char>('A' + i) + "Flat" + suffix + ".png"),
                 x, yy, edge, edge, "main");
    }
    // 25 is the last letter's index, so this counts the rows in use: 25 / 8 + 1 = 4 for the large
    // set and 25 / 22 + 1 = 2 for the small one.
    y += ((25 / perRow) + 1) * edge * 0.9 + 30;
  }
  const std::vector<std::string> tinted = {"x", "skip", "back", "settings", "coin", "heart", "brokenHeart",
                                           "blankLetterOutlineFlat", "twitter", "facebook", "instagram",
                                           "youtube", "web", "tu", "calendar", "mountain"};
  const std::vector<std::string> own = {"noff", "noffday", "soff", "soff_off", "moff", "moff_off"};
  for (const char* suffix : {"-2560", "-960"}) {
    // 0.375 is 960 / 2560, so edges below are given in pixels of the large set.
    const double scale = std::string(suffix) == "-2560" ? 1.0 : 0.375;
    page.label(20, y, std::string("icons ") + suffix + " (tinted main colour on the day backing; switches untinted)");
    y += 16;
    double x = 20, rowH = 0;
    // Places one icon and moves x on, sharing x, y and rowH with the loop body through its
    // captures.
    auto place = [&](const std::string& name, bool tint, double edge) {
      const double e = edge * scale;
      // Wraps before an icon would cross the right margin at 1980: with 200-pixel icons nine fit,
      // and a tenth would end at 2110. The tallest icon of the row sets the drop, since sizes are
      // mixed.
      if (x + e > width - 20) { x = 20; y += rowH + 10; rowH = 0; }
      if (tint) {
        page.body << "<circle cx='" << x + e / 2 << "' cy='" << y + e / 2 << "' r='" << e * 0.49
                  << "' fill='#eff9f0' stroke='#ccc'/>\n";
      }
      page.image(res / "images/Android" / (name + suffix + ".png"), x, y, e, e, tint ? "main" : nullptr);
      x += e + 10;
      rowH = std::max(rowH, e);
    };
    for (const auto& n : tinted) place(n, true, (n == "calendar" || n == "mountain") ? 513 : 200);
    for (const auto& n : own) place(n, false, 220);
    // The lambda adds a row's height only on wrapping, so the last row is added here.
    y += rowH + 30;
    page.label(20, y, std::string("sheets ") + suffix + " on the main colour");
    y += 16;
    // Each entry holds a name, a frame count and the edge of one frame in the large set.
    for (const auto& [name, frames, edge] : std::array<std::tuple<const char*, int, double>, 4>{
             {{"leaderboardSprite", 10, 182}, {"timeAttackSprite", 9, 513}, {"3strikesSprite", 9, 513},
              {"goalSprite3", 9, 182}}}) {
      // Large frames are reduced to fit the page: nine of 513 would be 4617 wide, but at 0.35 they
      // take about 1616.
      const double e = edge * scale * (edge > 200 ? 0.35 : 1.0);
      page.body << "<rect x='20' y='" << y << "' width='" << e * frames << "' height='" << e << "' fill='#952938'/>\n";
      // The goal sheet is read from images itself, the other three from its Android folder.
      const fs::path p = std::string(name) == "goalSprite3" ? res / "images" / (std::string(name) + suffix + ".png")
                                                            : res / "images/Android" / (std::string(name) + suffix + ".png");
      page.image(p, 20, y, e * frames, e, nullptr);
      y += e + 10;
    }
    y += 30;
  }
  // Full-colour pictures as drawn, and white ones on the main colour.
  page.label(20, y, "pictures (white ones shown on the main colour)");
  y += 16;
  {
    // This list is used twice: it starts the run of pictures and later tells which of them need a
    // dark square behind them.
    const std::vector<std::string> white = {"Tut/flag", "Tut/lead", "Tut/timeAttack", "Tut/3strikes",
                                            "best-value-shape", "best-value-co", "most-pop-shape", "most-pop-co"};
    std::vector<std::string> pics = white;
    for (const char* n : {"Avatars/default", "Avatars/boy1", "Avatars/girl1", "Avatars/boy2", "Avatars/girl2",
                          "Avatars/boy3", "Avatars/girl3", "Avatars/boy4", "Avatars/girl4", "Avatars/cat",
                          "Avatars/dog", "Avatars/bird", "Avatars/bear", "Avatars/snake", "Avatars/lion",
                          "Avatars/wolf", "Avatars/dragon", "Avatars/unicorn", "Avatars/phoenix", "Avatars/zombie",
                          "Avatars/vampire", "Avatars/troll", "Avatars/car", "Avatars/motorcycle", "Avatars/plane",
                          "peachy", "blueberry", "sunshine", "envy", "fury", "tranquility", "beach", "space",
                          "jungle", "sunset", "minty", "ribbit", "halloween", "turkey", "christmas", "valentine",
                          "patrick", "easter", "obscure", "sandbox", "crossword", "hell", "enigma", "combination",
                          "single-coin", "two-coins", "three-coins", "stack-coins", "bigHeart", "bigSkip", "reset",
                          "setButtons/games", "setButtons/developer", "setButtons/themes", "setButtons/artist",
                          "corvaneLogo"})
      pics.push_back(n);
    double x = 20;
    const double e = 160;
    for (const auto& n : pics) {
      if (x + e > width - 20) { x = 20; y += e + 10; }
      if (std::find(white.begin(), white.end(), n) != white.end())
        page.body << "<rect x='" << x << "' y='" << y << "' width='" << e << "' height='" << e << "' fill='#952938'/>\n";
      page.image(res / "images" / (n + ".png"), x, y, e, e, nullptr);
      x += e + 10;
    }
    y += e + 30;
    x = 20;
    // Three banners per row, at x 20, 580 and 1140. The sixth one also wraps, leaving y below the
    // second row.
    for (int i = 1; i <= 6; ++i) {
      page.image(res / "images" / ("ad-0" + std::to_string(i) + ".png"), x, y, 540, 80, nullptr);
      x += 560;
      if (i % 3 == 0) { x = 20; y += 90; }
    }
    // Fixed positions side by side. The tallest box is 400, which the step of 420 below clears.
    page.image(res / "images/Android/quilloraPromo-2560.png", 20, y, 550, 210, "main");
    page.image(res / "images/Android/leaderPopUp-2560.png", 600, y, 433, 400, nullptr);
    page.image(res / "images/Android/multiplayerInviteNotification-2560.png", 1060, y, 720, 120, nullptr);
    y += 420;
  }
  // Written last because the root element needs the final y as its height.
  std::ofstream out(argv[2]);
  // The matrix multiplies red, green and blue by the main colour's parts and keeps alpha, so white
  // becomes 149, 41, 56 and black stays black. Without the sRGB setting, filters work in linear
  // RGB and the tint would come out different.
  out << "<svg xmlns='http://www.w3.org/2000/svg' width='" << width << "' height='" << y << "'>\n"
      << "<filter id='main' color-interpolation-filters='sRGB'><feColorMatrix type='matrix' values='"
      << 149 / 255.0 << " 0 0 0 0  0 " << 41 / 255.0 << " 0 0 0  0 0 " << 56 / 255.0 << " 0 0  0 0 0 1 0'/></filter>\n"
      << "<rect width='100%' height='100%' fill='#f4f4f4'/>\n"
      << page.body.str() << "</svg>\n";
  // The page is written even with pictures missing; the exit code 1 then tells the caller it is
  // incomplete.
  return page.missing == 0 && out ? 0 : 1;
}
