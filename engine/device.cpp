/*
 * Holds a fixed table of phones and tablets and looks them up by name. The table is built on the
 * first call and never changes, so the references and pointers handed out stay valid for the rest
 * of the run.
 */
#include "engine/device.h"

namespace eng {

// Each row follows the member order of Device, so a member added in the middle there shifts every
// value here. The last column is nonzero just for the two screens with a safe area inset, 88 and
// 132 pixels.
const std::vector<Device>& devicePresets() {
    // One preset for each screen size the image-set table names, plus a few the fallback meets.
    static const std::vector<Device> kPresets = {
        {"android-540x960", 540, 960, "Android", "Quillora Phone", "google", "13", 0},
        {"android-480x800", 480, 800, "Android", "Galaxy S2", "google", "4.1", 0},
        {"android-480x854", 480, 854, "Android", "Droid", "google", "4.0", 0},
        {"android-320x480", 320, 480, "Android", "Wildfire", "google", "2.3", 0},
        {"iphone-320x480", 320, 480, "iPhone OS", "iPhone", "apple", "6.1", 0},
        {"iphone-640x960", 640, 960, "iPhone OS", "iPhone4", "apple", "7.1", 0},
        {"ipad-768x1024", 768, 1024, "iPhone OS", "iPad", "apple", "9.3", 0},
        {"android-600x1024", 600, 1024, "Android", "Kindle Fire", "amazon", "4.0", 0},
        {"iphone-640x1136", 640, 1136, "iPhone OS", "iPhone5", "apple", "10.3", 0},
        {"android-720x1280", 720, 1280, "Android", "Nexus 4", "google", "5.1", 0},
        {"android-1080x1920", 1080, 1920, "Android", "Pixel", "google", "10", 0},
        {"android-1200x1920", 1200, 1920, "Android", "Nexus 7", "google", "6.0", 0},
        {"ipad-1536x2048", 1536, 2048, "iPhone OS", "iPad Air", "apple", "12.5", 0},
        {"android-1440x2560", 1440, 2560, "Android", "Pixel XL", "google", "10", 0},
        {"android-1600x2560", 1600, 2560, "Android", "Nexus 10", "google", "5.1", 0},
        {"iphone-750x1334", 750, 1334, "iPhone OS", "iPhone8", "apple", "15.7", 0},
        {"iphone-828x1792", 828, 1792, "iPhone OS", "iPhone XR", "apple", "16.1", 88},
        {"iphone-1125x2436", 1125, 2436, "iPhone OS", "iPhone X", "apple", "16.1", 132},
        {"iphone-1242x2208", 1242, 2208, "iPhone OS", "iPhone8 Plus", "apple", "15.7", 0},
        {"ipad-2048x2732", 2048, 2732, "iPhone OS", "iPad Pro", "apple", "16.1", 0},
        {"android-1080x2340", 1080, 2340, "Android", "Galaxy S21", "google", "13", 0},
        {"kindle-1200x1920", 1200, 1920, "Android", "Kindle Fire HD", "amazon", "9", 0},
    };
    return kPresets;
}

// The first row is the default, so the order of the table matters.
const Device& defaultDevice() { return devicePresets().front(); }

// Compares the exact name, case included: "ipad-768x1024" is found, "iPad-768x1024" is not. Were
// two rows to share a name, the first would win.
const Device* findDevice(const std::string& name) {
    for (const auto& d : devicePresets())
        if (d.name == name) return &d;
    return nullptr;
}

} // namespace eng
