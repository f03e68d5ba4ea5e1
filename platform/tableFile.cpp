/*
 * Loads and saves tables as JSON files in one folder, accepting only plain file names so that a
 * name cannot lead outside it. Saving goes through a temporary file that replaces the target only
 * once it is completely written and synced. Loading moves an unreadable file aside, so the next
 * save under that name does not destroy it.
 */
#include "platform/tableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "platform/json.h"
#include "platform/kvStore.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write() may take only part of the text, so the loop advances by what was accepted; EINTR
        // means a signal interrupted it before anything was written, and it is simply retried.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Syncing the folder makes the rename itself durable, not just the file's contents. It is best
// effort: a failure here does not fail the save.
void syncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

TableFileStore::TableFileStore(fs::path dataDir) : dir_(std::move(dataDir)) {}

TablePtr TableFileStore::load(std::string_view name) {
    if (!isPlainFileName(name)) {
        std::cerr << "tableFile: refused file name \"" << name << "\"\n";
        return nullptr;
    }
    fs::path file = dir_ / std::string(name);
    std::error_code ec;
    // The error_code overload does not throw; a file whose status cannot be read is treated as
    // absent.
    if (!fs::exists(file, ec)) return nullptr;

    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<Value> v;
    if (in.good() || in.eof()) v = parseJson(text.str());
    if (v && v->isTable()) return v->asTable();

    fs::path aside = freeDamagedName(file);
    fs::rename(file, aside, ec);
    if (ec)
        std::cerr << "tableFile: " << file.string() << " is not a readable table and could not be moved aside ("
                  << ec.message() << "); reading it as absent\n";
    else
        std::cerr << "tableFile: " << file.string() << " is not a readable table; kept as " << aside.string()
                  << ", reading it as absent\n";
    return nullptr;
}

bool TableFileStore::save(std::string_view name, const Table& table) {
    if (!isPlainFileName(name)) {
        std::cerr << "tableFile: refused file name \"" << name << "\"\n";
        return false;
    }
    // An empty table would be written as an array; as an object it reads the
    // same and says "fields" to a person opening the file.
    std::optional<std::string> text;
    if (table.empty())
        text = "{}";
    else
        text = toJson(Value(std::make_shared<Table>(table)), true);
    if (!text) {
        std::cerr << "tableFile: cannot write " << name << " (it contains itself or nests too deeply)\n";
        return false;
    }
    *text += '\n';

    std::error_code ec;
    fs::create_directories(dir_, ec);
    fs::path file = dir_ / std::string(name);
    // Kept in the same folder because rename() cannot cross file systems.
    fs::path tmp = dir_ / (std::string(name) + ".tmp");
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::cerr << "tableFile: cannot write " << tmp.string() << ": " << std::strerror(errno) << "\n";
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    bool ok = writeAll(fd, *text) && ::fsync(fd) == 0;
    // close() comes first in the expression so that it runs even after a failed write, and its own
    // error also fails the save.
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        fs::rename(tmp, file, ec);
        ok = !ec;
    }
    if (!ok) {
        std::cerr << "tableFile: saving " << file.string() << " failed; the old file is unchanged\n";
        fs::remove(tmp, ec);
        return false;
    }
    syncFolder(dir_);
    return true;
}

} // namespace plat
