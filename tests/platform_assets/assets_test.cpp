// The built resource folder holds every asset of assets.tsv, each a real PNG,
// MP3 or WAV of the size the manifest promises; tinted pictures are grey
// only, so that the game's tint gives them its colour.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// kRes is the folder under test, kSrc holds the manifest, and kWork the raw loop audio read by the
// seam test.
const fs::path kRes = QUILLORA_TEST_RES_DIR;
const fs::path kSrc = QA_SOURCE_DIR;
const fs::path kWork = QA_WORK_DIR;

// The order matters: position i here, in kScale and in a sheet row's list of edges must mean the
// same set.
const std::array<std::string, 5> kSuffixes{"-2560", "-1920", "-1136", "-1024", "-960"};
// -2560 size scaled into each set: 1, 3/4, 11/25, 2/5, 3/8 (rounded).
const std::array<std::pair<int, int>, 5> kScale{{{1, 1}, {3, 4}, {11, 25}, {2, 5}, {3, 8}}};

// One file the manifest promises. Sounds leave width and height at 0, pictures leave kbps at 0.
struct Expected {
    std::string path;
    std::string kind;
    int width = 0;
    int height = 0;
    int kbps = 0;
};

// Empty parts in the middle are kept, but nothing follows a final separator: "a//b" gives three
// parts, "a/" only one. A manifest row that ends in a tab therefore comes out one column short.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string part; std::getline(ss, part, sep);) out.push_back(part);
    return out;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement that contains the searched text
    // is not expanded again. An empty search text would never finish.
    for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
    return s;
}

// Expands the manifest the way resources/CMakeLists.txt does.
std::vector<Expected> expandManifest() {
    std::vector<Expected> all;
    std::ifstream in(kSrc / "assets.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        auto c = split(line, '\t');
        // A bad row fails the test but the loop goes on, so one run names all such rows. Column 0
        // is the path, 1 the kind, 3 the size and 4 a sheet's frame count.
        if (c.size() != 6) {
            ADD_FAILURE() << "bad manifest row: " << line;
            continue;
        }
        const std::string& out = c[0];
        const std::string& kind = c[1];
        const std::string& size = c[3];
        // Audio rows are one file each, and their size column is a bit rate, not a picture size.
        if (kind == "sound" || kind == "loop") {
            all.push_back({out, kind, 0, 0, std::stoi(size)});
            continue;
        }
        // One empty string makes each loop below run once for a path without that placeholder,
        // where the replacement then finds nothing to change.
        std::vector<std::string> letters{""}, folders{""};
        if (out.find("{L}") != std::string::npos) {
            letters.clear();
            for (char l = 'A'; l <= 'Z'; ++l) letters.push_back(std::string(1, l));
        }
        if (out.find("{swizz}") != std::string::npos) folders = {"Android", "IOS"};
        const bool sets = out.find("{suffix}") != std::string::npos;
        int bw = 0, bh = 0, frames = 0;
        std::vector<std::string> edges;
        if (kind == "sheet") {
            // A sheet's size column lists one frame edge per set, separated by slashes, instead of
            // one size that is scaled.
            frames = std::stoi(c[4]);
            edges = split(size, '/');
        } else if (auto x = size.find('x'); x != std::string::npos) {
            // "540x960" gives both sides; a lone number, as in the branch below, means a square.
            bw = std::stoi(size.substr(0, x));
            bh = std::stoi(size.substr(x + 1));
        } else {
            bw = bh = std::stoi(size);
        }
        for (const auto& l : letters)
            for (const auto& f : folders)
                for (std::size_t i = 0; i < (sets ? kSuffixes.size() : 1); ++i) {
                    // Placeholders multiply: a row with {L} and {suffix} stands for 26 x 5 = 130
                    // files, one with {swizz} and {suffix} for 10.
                    std::string p = replaceAll(replaceAll(out, "{L}", l), "{swizz}", f);
                    int w = bw, h = bh;
                    if (sets) {
                        p = replaceAll(p, "{suffix}", kSuffixes[i]);
                        if (kind == "sheet") {
                            // at() throws when a row lists too few edges, which fails the test
                            // instead of reading past the end.
                            h = std::stoi(edges.at(i));
                            w = h * frames;
                        } else {
                            auto [num, den] = kScale[i];
                            // Adding half the divisor rounds to the nearest whole pixel: 100 at
                            // 3/8 is (300 + 4) / 8 = 38, where plain division would give 37.
                            w = (bw * num + den / 2) / den;
                            h = (bh * num + den / 2) / den;
                        }
                    }
                    all.push_back({p, kind, w, h, 0});
                }
    }
    return all;
}

// Width and height from a PNG's IHDR chunk; false when it is not a PNG.
bool pngSize(const fs::path& p, int& w, int& h) {
    std::ifstream in(p, std::ios::binary);
    // These 24 bytes are the 8-byte signature, the first chunk's length and type with 4 bytes
    // each, then width at 16 and height at 20. A shorter file fails the read.
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, head.begin()) || std::string(head.begin() + 12, head.begin() + 16) != "IHDR")
        return false;
    // PNG numbers have the highest byte first, whatever the machine's own order: 0, 0, 10, 0 is 10
    // x 256 = 2560.
    auto be = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    w = be(16);
    h = be(20);
    return true;
}

class AssetsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before its first test. The audio device must be open before
    // any sound is loaded, because the mixer converts sounds to the device's format.
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        // IMG_Init and Mix_Init return the set of formats they have ready, so the wanted bit is
        // tested rather than the whole value.
        ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0);
        ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0) << Mix_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        // Closed in the reverse order of opening, with SDL itself last.
        Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
        SDL_Quit();
    }

    // Length in seconds of a decoded sound, at the mixer's output format.
    static double decodedSeconds(const fs::path& p) {
        Mix_Chunk* chunk = Mix_LoadWAV(p.string().c_str());
        if (!chunk) {
            ADD_FAILURE() << p << ": " << Mix_GetError();
            // The failure is already recorded; a length of 0 also falls below every lower limit in
            // the sound test.
            return 0;
        }
        int freq = 0, channels = 0;
        Uint16 format = 0;
        // The chunk has been converted on loading, so its byte count goes with the rate and
        // channels the device really got, not with those of the file.
        Mix_QuerySpec(&freq, &format, &channels);
        // The 2 is the bytes in one 16-bit sample. At 44100 Hz in stereo a second takes 176400
        // bytes, so 88200 bytes last 0.5 s.
        const double seconds = static_cast<double>(chunk->alen) / (freq * channels * 2);
        Mix_FreeChunk(chunk);
        return seconds;
    }

    // Every visible pixel grey (r == g == b): a tint then gives it its colour.
    static bool greyOnly(const fs::path& p, int& coloured) {
        SDL_Surface* raw = IMG_Load(p.string().c_str());
        // False stands for a picture that cannot be loaded as well as for one with no solid pixel.
        // The colour count comes back separately through coloured.
        if (!raw) return false;
        // In this format the bytes are red, green, blue, alpha in memory on any machine, so q[0]
        // to q[3] below can be read directly.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        if (!s) return false;
        coloured = 0;
        bool sawOpaque = false;
        const auto* px = static_cast<const Uint8*>(s->pixels);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                // Rows may be padded, so the step from one to the next is the pitch and not the
                // width times 4.
                const Uint8* q = px + y * s->pitch + x * 4;
                // Nearly transparent pixels are passed over, since their colour can hardly be
                // seen. At least one pixel above 200 is needed, or an empty picture would count as
                // grey.
                if (q[3] < 16) continue;
                if (q[3] > 200) sawOpaque = true;
                // A difference of 2 between neighbouring channels is let through: 100, 102, 101 is
                // grey, while 100, 103, 103 is counted as coloured.
                if (std::abs(q[0] - q[1]) > 2 || std::abs(q[1] - q[2]) > 2) ++coloured;
            }
        SDL_FreeSurface(s);
        return sawOpaque;
    }
};

TEST_F(AssetsTest, EveryManifestRowIsBuiltAtItsSize) {
    const auto all = expandManifest();
    // Without this an unreadable manifest would give an empty list, and the loop would pass with
    // nothing checked.
    ASSERT_GT(all.size(), 500u);
    for (const auto& e : all) {
        const fs::path p = kRes / e.path;
        ASSERT_TRUE(fs::is_regular_file(p)) << "missing " << e.path;
        // For audio only the file's presence is checked here; its length is measured in a later
        // test by decoding it.
        if (e.kind == "sound" || e.kind == "loop") continue;
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(p, w, h)) << e.path << " is not a PNG";
        EXPECT_EQ(w, e.width) << e.path;
        EXPECT_EQ(h, e.height) << e.path;
    }
}

TEST_F(AssetsTest, PicturesDecode) {
    // A truncated or corrupt file has a fine header; decode a sample of every kind.
    for (const char* p : {"images/Letters/letterQFlat-960.png", "images/Android/x-2560.png",
                          "images/IOS/leaderPopUp-1136.png", "images/spaceBackground.png",
                          "images/Avatars/default.png", "images/Android/timeAttackSprite-1920.png"}) {
        SDL_Surface* s = IMG_Load((kRes / p).string().c_str());
        ASSERT_NE(s, nullptr) << p << ": " << IMG_GetError();
        SDL_FreeSurface(s);
    }
}

// Names the game's screens load, independent of the manifest, so that a row
// dropped from it is caught.
TEST_F(AssetsTest, NamesTheScreensLoadArePresent) {
    std::vector<std::string> paths;
    for (const auto& s : kSuffixes) {
        for (char l = 'A'; l <= 'Z'; ++l) paths.push_back("images/Letters/letter" + std::string(1, l) + "Flat" + s + ".png");
        for (const char* f : {"Android", "IOS"})
            for (const char* n : {"x", "skip", "coin", "blankLetterOutlineFlat", "heart", "brokenHeart", "back",
                                  "settings", "quilloraPromo", "leaderPopUp", "calendar", "mountain", "twitter",
                                  "facebook", "instagram", "youtube", "web", "tu", "noff", "noffday", "soff",
                                  "soff_off", "moff", "moff_off", "leaderboardSprite", "timeAttackSprite",
                                  "3strikesSprite"})
                paths.push_back(std::string("images/") + f + "/" + n + s + ".png");
        paths.push_back("images/goalSprite3" + s + ".png");
    }
    // The letters are also wanted in the Android folder, there in the largest set alone.
    for (char l = 'A'; l <= 'Z'; ++l) paths.push_back("images/Android/letter" + std::string(1, l) + "Flat-2560.png");
    for (const char* n : {"spaceBackground", "halBackground", "thanksBackground", "christBackground", "valBackground",
                          "patrickBackground", "easterBackground", "corvaneLogo", "ad-01", "ad-06", "single-coin",
                          "Avatars/default", "Avatars/boy1", "Avatars/plane", "Tut/flag", "Tut/3strikes",
                          "setButtons/games", "setButtons/developer", "setButtons/themes", "Android/multiplayerInviteNotification-2560"})
        paths.push_back(std::string("images/") + n + ".png");
    for (const char* n : {"soundFx/Button 5.mp3", "soundFx/Event 3.mp3", "soundFx/Event 10.mp3", "soundFx/Right 2.mp3",
                          "soundFx/Right 4.mp3", "soundFx/Right 5.mp3", "soundFx/Wrong 5.mp3", "soundFx/heavyClick.wav",
                          "music/Jewels Everywhere.mp3", "themes/Underwater-Gameplay-Loop.mp3",
                          "themes/Flower-Gameplay-Loop.mp3", "themes/Ukulele-Menu-v1-Loop.mp3",
                          "themes/Space-Gameplay-Loop.mp3", "themes/Jungle-Gameplay-Loop.mp3",
                          "themes/Circus-Menu-Loop.mp3", "themes/Clumsy-Gameplay-Loop.mp3", "themes/Banjo-Menu-Loop.mp3",
                          "gameDictionary.txt", "fiveWordList.txt", "sheets.json"})
        paths.push_back(n);
    // EXPECT rather than ASSERT, so one run lists all the missing names.
    for (const auto& p : paths) EXPECT_TRUE(fs::is_regular_file(kRes / p)) << "missing " << p;
}

TEST_F(AssetsTest, SheetsMatchTheirTable) {
    std::ifstream in(kRes / "sheets.json");
    ASSERT_TRUE(in);
    const auto sheets = nlohmann::json::parse(in);
    // A fixed count, so a sheet that is added or dropped must be changed here too.
    ASSERT_EQ(sheets.size(), 4u);
    for (const auto& [name, sheet] : sheets.items()) {
        const int frames = sheet.at("frames").get<int>();
        EXPECT_GE(frames, 2) << name;
        for (const auto& s : kSuffixes) {
            const int edge = sheet.at("frameEdge").at(s).get<int>();
            std::string path = replaceAll(sheet.at("path").get<std::string>(), "{suffix}", s);
            // A path without {swizz} is not altered by the replacement, so the same file is simply
            // checked twice.
            for (const char* f : {"Android", "IOS"}) {
                int w = 0, h = 0;
                const std::string p = replaceAll(path, "{swizz}", f);
                ASSERT_TRUE(pngSize(kRes / p, w, h)) << p;
                // Frames lie side by side in a single row. With the values checked at the end,
                // leaderboardSprite at -1136 has 10 frames of 80, so its picture must be 800 x 80.
                EXPECT_EQ(w, frames * edge) << p;
                EXPECT_EQ(h, edge) << p;
            }
        }
    }
    // The menus' small sheets share the icon frame edges.
    EXPECT_EQ(sheets.at("leaderboardSprite").at("frames"), 10);
    EXPECT_EQ(sheets.at("goalSprite3").at("frames"), 9);
    EXPECT_EQ(sheets.at("leaderboardSprite").at("frameEdge").at("-1136"), 80);
}

TEST_F(AssetsTest, TintedPicturesAreGreyOnTransparency) {
    std::vector<std::string> tinted;
    for (char l = 'A'; l <= 'Z'; ++l) tinted.push_back("images/Letters/letter" + std::string(1, l) + "Flat-1920.png");
    for (const char* n : {"x", "skip", "back", "settings", "heart", "brokenHeart", "blankLetterOutlineFlat",
                          "quilloraPromo", "calendar", "mountain", "leaderboardSprite", "timeAttackSprite"})
        tinted.push_back(std::string("images/IOS/") + n + "-1024.png");
    tinted.push_back("images/goalSprite3-2560.png");
    for (const auto& p : tinted) {
        // greyOnly sets this to 0 once the picture is loaded, so -1 cannot be taken for a clean
        // count.
        int coloured = -1;
        ASSERT_TRUE(greyOnly(kRes / p, coloured)) << p << " has no solid pixels";
        EXPECT_EQ(coloured, 0) << p;
    }
    // Full-colour pictures really are in colour.
    for (const char* p : {"images/spaceBackground.png", "images/Avatars/cat.png", "images/ad-03.png"}) {
        int coloured = 0;
        ASSERT_TRUE(greyOnly(kRes / p, coloured)) << p;
        // The counterpart of the check above: it shows that greyOnly does find colour, so a count
        // of 0 for the tinted pictures means something.
        EXPECT_GT(coloured, 1000) << p;
    }
}

TEST_F(AssetsTest, SoundsAreShortAndLoopsLong) {
    for (const auto& e : expandManifest()) {
        if (e.kind != "sound" && e.kind != "loop") continue;
        // Decoding the whole file also proves that it is readable audio; one that fails reports
        // the mixer's error and then misses the lower limit.
        const double s = decodedSeconds(kRes / e.path);
        if (e.kind == "sound") {
            EXPECT_GE(s, 0.04) << e.path;
            EXPECT_LE(s, 0.7) << e.path;  // the encoder may pad a frame
        } else {
            EXPECT_GE(s, 8.0) << e.path;
            EXPECT_LE(s, 20.5) << e.path;
        }
    }
}

// Loops are rendered round a circle, so the last sample runs on into the first
// with no larger jump than anywhere else in the track.
TEST_F(AssetsTest, LoopSeamsDoNotClick) {
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(kWork)) {
        const auto name = entry.path().filename().string();
        // rfind with position 0 matches only at the start of the name, so this keeps the files
        // that begin with either prefix.
        if (name.rfind("music_", 0) != 0 && name.rfind("themes_", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // The samples start after 44 header bytes, and more than 4 bytes beyond them guarantees at
        // least two samples to compare.
        ASSERT_GT(bytes.size(), 44u + 4u) << name;
        const auto* pcm = reinterpret_cast<const std::int16_t*>(bytes.data() + 44);
        const std::size_t n = (bytes.size() - 44) / 2;
        int maxStep = 0;
        // The largest jump between neighbouring samples is the track's own measure of what is
        // normal. The subtraction is done in int, so two 16-bit extremes cannot overflow it.
        for (std::size_t i = 1; i < n; ++i) maxStep = std::max(maxStep, std::abs(pcm[i] - pcm[i - 1]));
        // On repeat the first sample follows the last, so this is the jump heard at the join.
        const int seam = std::abs(pcm[0] - pcm[n - 1]);
        EXPECT_LE(seam, maxStep) << name;
        // A fixed limit as well, because a track with one harsh jump inside would otherwise allow
        // an equally harsh seam.
        EXPECT_LT(seam, 6000) << name;
        ++checked;
    }
    // Guards against an empty or partly filled work folder. Nine agrees with the one music and
    // eight themes tracks in the list of names above.
    EXPECT_EQ(checked, 9);
}

}  // namespace
