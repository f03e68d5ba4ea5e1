#pragma once
// Tables kept as small JSON files in the data folder ("settings.json").
// A save writes a temporary file in the same folder, syncs it and renames it
// over the old one, so a crash leaves either the old or the new file whole.
// A file that cannot be read as a table loads as nothing; the damaged file is
// kept as "<name>.damaged-<n>" and the fact logged on stderr.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace plat {

class TableFileStore {
public:
    explicit TableFileStore(std::filesystem::path dataDir);

    // The table in `name`, or null when the file is absent or damaged.
    TablePtr load(std::string_view name);
    // False when the name is not a plain file name, the table cannot be
    // written, or the file system refuses.
    bool save(std::string_view name, const Table& table);

    const std::filesystem::path& dataDir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// A name the store accepts: a plain file name, no folders, not "." or "..".
bool isPlainFileName(std::string_view name);

} // namespace plat
