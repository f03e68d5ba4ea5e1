#pragma once
// Screen geometry and device profile: every screen lays itself out in device
// pixels from the screen size and picks one of five prepared image sets.
// Pure functions of the numbers the platform reports; no engine calls.

#include <optional>
#include <string>
#include <string_view>

namespace quill {

// What a scene reads from the platform at load.
struct ScreenInput {
    double contentWidth = 0;
    double contentHeight = 0;
    double screenX = 0;  // origin of the visible screen
    double screenY = 0;
    bool isAndroid = false;
    // Top edge of the safe area; set once the main menu has loaded.
    std::optional<double> screenYNotch;
};

struct ScreenGeometry {
    double centerX = 0, centerY = 0;
    double screenX = 0, screenY = 0;
    double screenWidth = 0, screenHeight = 0;
    double screenLeft = 0, screenTop = 0;
    double screenRight = 0, screenBottom = 0;
};

struct DeviceProfile {
    std::string ImageSuffix;  // "-960", "-1024", "-1136", "-1920" or "-2560"
    std::string swizz;        // image folder and ad units: "Android" or "IOS"
    double hizzy = 0;         // reference width of the image set
    double wizzy = 0;         // reference height of the image set
    bool isNotched = false;
};

// `scaleMe`: an image of the set is scaled by `scale`, the smaller ratio.
struct ScaleRatios {
    double ratioP1 = 0;  // screenWidth / hizzy
    double ratioP2 = 0;  // screenHeight / wizzy
    double scale = 0;
};

ScreenGeometry computeGeometry(const ScreenInput& in);

// The profile table, first matching row; W and H are the visible width and height.
DeviceProfile deviceProfile(double W, double H, const ScreenInput& in);
// The fallback for sizes no row names.
DeviceProfile findBestMatch(double W, double H, const ScreenInput& in);

ScaleRatios scaleMe(double screenWidth, double screenHeight, const DeviceProfile& profile);

// Which profile table a screen picks its image set from: the main one above, the lean screens' own
// (strict bands, no notch rows), or the match's (the lean one with small non-Android screens on 640x960).
enum class ProfileTable { Standard, Lean, Match };
DeviceProfile leanDeviceProfile(double W, double H, const ScreenInput& in, bool match = false);
DeviceProfile leanFindBestMatch(double W, double H, const ScreenInput& in, bool match = false);

// Everything a scene computes at load, in one go.
struct ScreenLayout {
    ScreenGeometry geometry;
    DeviceProfile profile;
    ScaleRatios ratios;
    bool iPadClass = false;  // set by the app, which knows `oniPad`
};
ScreenLayout screenLayout(const ScreenInput& in, ProfileTable table = ProfileTable::Standard);

// "images/<swizz>/<name><ImageSuffix>.png"
std::string iconPath(const DeviceProfile& profile, std::string_view name);
// "images/Letters/letter<L>Flat<ImageSuffix>.png", L in capitals.
std::string letterTilePath(const DeviceProfile& profile, char letter);

// `oniPad`: the device model contains "ipad" in lower case. The check is kept
// case-sensitive on purpose; iPad-class screens are also caught by their size.
bool oniPadFromModel(std::string_view model);
// iPad-class screen: `oniPad`, or one of the four iPad pixel sizes.
bool isIPadClassScreen(double W, double H, bool oniPad);

} // namespace quill
