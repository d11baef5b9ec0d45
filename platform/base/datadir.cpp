#include "platform/base/datadir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

std::string& OverrideDirectory()
{
    static std::string dir;
    return dir;
}

std::string WithSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeDirectory()
{
    std::string home = Env("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return ".";
}

}  // namespace

std::string ProgramDirectory()
{
    if (!OverrideDirectory().empty())
        return OverrideDirectory();
    if (std::string dir = Env("VEROZ_HOME"); !dir.empty())
        return WithSlash(dir);
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
        return WithSlash(xdg) + "veroz/";
    return WithSlash(HomeDirectory()) + ".local/share/veroz/";
}

void SetProgramDirectory(const std::string& dir)
{
    OverrideDirectory() = dir.empty() ? std::string() : WithSlash(dir);
}

}  // namespace platform
