/*
 * Resolves the asset directory by probing for a marker file, so a folder that merely has the right
 * name is passed over.
 */
#include "platform/storage/Assets.h"

#include <cstdlib>
#include <filesystem>

#include "platform/storage/Files.h"

namespace Assets {

std::string FindFrom(const std::string& exeDir) {
    const std::string candidates[] = {exeDir + "/assets", exeDir + "/../share/tessaline/assets"};
    for (const std::string& dir : candidates)
        if (Files::Exists(dir + "/" + kMarker)) return std::filesystem::path(dir).lexically_normal().string();
    // Not probed: from /opt/x/bin this gives /opt/x/share/tessaline/assets, whether or not it
    // exists.
    return std::filesystem::path(candidates[1]).lexically_normal().string();
}

std::string Find() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("TESSALINE_ASSETS"); env && *env) return env;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return FindFrom(".");  // no /proc: the working directory stands in
    return FindFrom(exe.parent_path().string());
}

}  // namespace Assets
