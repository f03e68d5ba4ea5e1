#pragma once
// Device presets: the screen and the system queries a phone or tablet would answer.
#include <string>
#include <vector>

namespace eng {

struct Device {
    std::string name;
    int width = 540, height = 960;
    std::string platformName = "Android"; // "Android", "iPhone OS"
    std::string model = "Quillora Phone";
    std::string targetStore = "google";   // "google", "apple", "amazon"
    std::string osVersion = "13";
    int safeAreaTop = 0; // the safe area's top edge in pixels
};

const std::vector<Device>& devicePresets();
// The default: a 540 x 960 Android phone that fits a laptop screen.
const Device& defaultDevice();
// nullptr when no preset has that name.
const Device* findDevice(const std::string& name);

} // namespace eng
