/*
 * Works out how the game fits a screen: the visible area, the image set and reference size to use,
 * and the scale between them. The layout is built in that order, because the profile is chosen by
 * the visible size and the ratios need both. Profile lookup tries exact sizes first and falls back
 * to height bands, with one chain for the standard table and another for the lean and match
 * tables. The remaining functions build image paths from a profile and recognise iPad-class
 * screens.
 */
#include "screen.h"

#include <optional>

#include <algorithm>

namespace quill {

namespace {

DeviceProfile profile(const char* suffix, const char* folder, double w, double h,
                      bool notched = false) {
    return DeviceProfile{suffix, folder, w, h, notched};
}

} // namespace

// The screen origin is negative when the visible area reaches beyond the content area. Content 320
// wide with screenX -20 gives a width of 360, a left edge of -20 and a right edge of 340. The
// centre stays that of the content, 160.
ScreenGeometry computeGeometry(const ScreenInput& in) {
    ScreenGeometry g;
    g.centerX = in.contentWidth / 2;
    g.centerY = in.contentHeight / 2;
    g.screenX = in.screenX;
    g.screenY = in.screenY;
    g.screenWidth = in.contentWidth - 2 * in.screenX;
    g.screenHeight = in.contentHeight - 2 * in.screenY;
    g.screenLeft = g.screenX;
    g.screenTop = g.screenY;
    g.screenRight = g.screenX + g.screenWidth;
    g.screenBottom = g.screenY + g.screenHeight;
    return g;
}

// Bands are tested from small to large and include their upper limit, so a height of 1000 on
// Android takes the -1024 set. The width plays no part.
DeviceProfile findBestMatch(double W, double H, const ScreenInput& in) {
    (void)W;
    if (in.isAndroid) {
        if (H <= 960) return profile("-960", "Android", 540, 960);
        if (H <= 1024) return profile("-1024", "Android", 600, 1024);
        if (H <= 1920) return profile("-1920", "Android", 1200, 1920);
        return profile("-2560", "Android", 1440, 2560);
    }
    // The small-screen row keeps the large reference size on purpose.
    if (H <= 960) return profile("-960", "IOS", 1440, 2560);
    if (H <= 1024) return profile("-1024", "IOS", 768, 1024);
    if (H <= 1136) return profile("-1136", "IOS", 640, 1136);
    // Must come before the 1920 band, which would also match 1792 but without the notched flag.
    if (H == 1792) return profile("-1920", "IOS", 1080, 1920, true);
    if (H <= 1920) return profile("-1920", "IOS", 1080, 1920);
    // Above 1920, a notch offset that is absent or differs from screenY selects the notched
    // profile, so the two rows below are reached only when both offsets agree.
    if (!in.screenYNotch || *in.screenYNotch != in.screenY)
        return profile("-2560", "IOS", 1440, 2560, true);
    if (H == 2208) return profile("-2560", "IOS", 1440, 2560);
    return profile("-2560", "IOS", 2048, 1536);
}

namespace {
// The exact screen sizes both profile tables know alike, first match wins.
std::optional<DeviceProfile> exactSizeRow(double W, double H, bool android) {
    // Sizes are compared exactly, so one that is off by a fraction falls through to the height
    // bands.
    if (H == 800 || H == 854) return profile("-960", "Android", 540, 960);
    // Stands before the general 480 row, which would give this Android size the iOS images.
    if (android && H == 480 && W == 320) return profile("-960", "Android", 540, 960);
    if (H == 480) return profile("-960", "IOS", 640, 960);
    if (H == 960 && W == 640) return profile("-960", "IOS", 640, 960);
    if (H == 960 && W == 540) return profile("-960", "Android", 540, 960);
    if (H == 1024 && W == 768) return profile("-1024", "IOS", 768, 1024);
    if (H == 1024 && W == 600) return profile("-1024", "Android", 600, 1024);
    if (H == 1136) return profile("-1136", "IOS", 640, 1136);
    if (H == 1280 || W == 720) return profile("-1920", "Android", 1200, 1920);
    // A width alone is enough here, and the order decides overlaps: 1080 by 2048 stops at this row
    // and never reaches the 2048 one.
    if (H == 1920 || W == 1080 || (W == 1200 && android)) return profile("-1920", "Android", 1200, 1920);
    if (H == 2048) return profile("-2560", "IOS", 2048, 1536);
    return std::nullopt;
}
} // namespace

// The rows here also match on one dimension and ignore the platform flag: a width of 1440 gets the
// Android set whatever the height, once the exact table has passed it over.
DeviceProfile deviceProfile(double W, double H, const ScreenInput& in) {
    if (auto p = exactSizeRow(W, H, in.isAndroid)) return *p;
    if (H == 2560 || W == 1600 || W == 1440) return profile("-2560", "Android", 1440, 2560);
    if (H == 1334 || W == 750) return profile("-1920", "IOS", 1200, 1920);
    return findBestMatch(W, H, in);
}

// The bands exclude their upper limit, unlike those of findBestMatch. On Android, 600 by 960 gets
// the -1024 set here and the -960 set there.
DeviceProfile leanFindBestMatch(double W, double H, const ScreenInput& in, bool match) {
    (void)W;
    if (in.isAndroid) {
        if (H < 960) return profile("-960", "Android", 540, 960);
        if (H < 1024) return profile("-1024", "Android", 600, 1024);
        if (H < 1920) return profile("-1920", "Android", 1200, 1920);
        return profile("-2560", "Android", 1600, 2560);
    }
    // The lean screens keep the large reference on small screens; the match does not.
    if (H < 960) return match ? profile("-960", "IOS", 640, 960) : profile("-960", "IOS", 1600, 2560);
    if (H < 1024) return profile("-1024", "IOS", 768, 1024);
    if (H < 1136) return profile("-1136", "IOS", 640, 1136);
    if (H < 1920) return profile("-1920", "IOS", 1080, 1920);
    return profile("-2560", "IOS", 2048, 1536);
}

// The match flag only matters for iOS heights under 960 that no exact row has caught. A width of
// 1440 has no row here, unlike in deviceProfile.
DeviceProfile leanDeviceProfile(double W, double H, const ScreenInput& in, bool match) {
    if (auto p = exactSizeRow(W, H, in.isAndroid)) return *p;
    if (H == 2560 || W == 1600) return profile("-2560", "Android", 1600, 2560);
    if (H == 1334 || W == 750) return profile("-1920", "IOS", 1200, 1920);
    return leanFindBestMatch(W, H, in, match);
}

// The smaller ratio becomes the scale so that the reference fits in both directions: ratios of
// 0.625 and 0.695 give 0.625. A reference size of zero or less yields a ratio of 0 instead of a
// division by zero.
ScaleRatios scaleMe(double screenWidth, double screenHeight, const DeviceProfile& p) {
    ScaleRatios r;
    r.ratioP1 = p.hizzy > 0 ? screenWidth / p.hizzy : 0;
    r.ratioP2 = p.wizzy > 0 ? screenHeight / p.wizzy : 0;
    r.scale = std::min(r.ratioP1, r.ratioP2);
    return r;
}

ScreenLayout screenLayout(const ScreenInput& in, ProfileTable table) {
    ScreenLayout layout;
    layout.geometry = computeGeometry(in);
    // The lookup uses the visible size, not the content size, so the screen offsets influence
    // which profile is chosen.
    const double W = layout.geometry.screenWidth;
    const double H = layout.geometry.screenHeight;
    switch (table) {
    case ProfileTable::Standard: layout.profile = deviceProfile(W, H, in); break;
    case ProfileTable::Lean: layout.profile = leanDeviceProfile(W, H, in); break;
    case ProfileTable::Match: layout.profile = leanDeviceProfile(W, H, in, true); break;
    }
    layout.ratios = scaleMe(W, H, layout.profile);
    return layout;
}

// With swizz "Android" and suffix "-960", the name "star" becomes "images/Android/star-960.png".
std::string iconPath(const DeviceProfile& p, std::string_view name) {
    std::string path = "images/" + p.swizz + "/";
    path += name;
    path += p.ImageSuffix + ".png";
    return path;
}

std::string letterTilePath(const DeviceProfile& p, char letter) {
    // Tile files are named with capitals, so 'a' with suffix "-1136" gives
    // "images/Letters/letterAFlat-1136.png". Characters outside a to z go into the path unchanged.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    std::string path = "images/Letters/letter";
    path += letter;
    path += "Flat" + p.ImageSuffix + ".png";
    return path;
}

bool oniPadFromModel(std::string_view model) {
    // Case matters: an "iPad" model does not count, so iPads fall to the screen-size test.
    return model.find("ipad") != std::string_view::npos;
}

// The listed sizes are portrait and must match exactly, so 1024 by 768 counts only when oniPad is
// set.
bool isIPadClassScreen(double W, double H, bool oniPad) {
    return oniPad || (W == 768 && H == 1024) || (W == 1536 && H == 2048) ||
           (W == 1668 && H == 2224) || (W == 2048 && H == 2732);
}

} // namespace quill
