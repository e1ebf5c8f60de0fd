/*
 * Writes and deletes one autostart file in the user's configuration folder. path() works out the
 * location from the environment on each call; write() checks the program's path, makes the
 * folders, fills a partial file and renames it into place, and remove() unlinks the entry. The
 * text helpers turn a path into values that survive the escaping layers of a desktop entry. An
 * empty optional from write() or remove() means success, otherwise it holds the sentence to show.
 */
#include "platform/xdg/AutostartEntry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrinel {

namespace {

constexpr const char* noConfigFolder = "cannot find the configuration folder: neither XDG_CONFIG_HOME nor a home folder is set";

bool absolute(const char* path) { return path && path[0] == '/'; }

// The error arrives as a value because the string building in here may itself change errno.
std::string failure(const std::string& what, const std::filesystem::path& path, int error)
{
    return "cannot " + what + " " + path.string() + ": " + std::strerror(error);
}

// The Exec key's quoting, for an argument with a reserved character: inside double quotes,
// four characters take a backslash.
std::string quotedArgument(const std::string& argument)
{
    // An argument with none of these characters stays bare; "/opt/my app" has a space and gets the
    // quotes.
    if (argument.find_first_of(" \t\"'\\><~|&;$*?#()`") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// A string value's own escapes, applied to every value after any quoting.
std::string escapedValue(const std::string& value)
{
    std::string escaped;
    for (char c : value) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The layers go on in the reverse of the order a reader takes them off: quoting, percent doubling,
// value escapes. For /opt/a$b the quoting yields "/opt/a\$b" and the last step doubles the
// backslash, so the file holds "/opt/a\\$b".
std::string execValue(const std::string& program)
{
    std::string field;
    // A percent sign would start a field code.
    for (char c : quotedArgument(program)) {
        field += c;
        if (c == '%')
            field += '%';
    }
    return escapedValue(field);
}

// mkdir -p: the reason of the first folder that cannot be made.
std::optional<std::string> makeFolders(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        // EEXIST is the normal case for the leading folders, but a plain file of that name reports
        // it too, hence the stat after the loop.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return failure("create", made, errno);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return failure("create", folder, errno);
    if (!S_ISDIR(info.st_mode))
        return failure("create", folder, ENOTDIR);
    return std::nullopt;
}

// write() may take only part of the text, so the loop resumes at the first unwritten byte; a
// signal before any byte was taken is simply retried.
bool writeAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += std::size_t(n);
    }
    return true;
}

// The entry's text, or nothing for a path no desktop entry can name (control characters).
std::optional<std::string> entryText(const std::filesystem::path& program)
{
    const std::string path = program.string();
    // A newline in the path would end the Exec line and start another. The bytes are unsigned so
    // that UTF-8 bytes from 0x80 up do not compare as negative and get refused.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f)
            return std::nullopt;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tovrinel\n"
           "Comment=The island at the top centre of the screen\n"
           "Exec=" + execValue(path) + "\n"
           // Desktops skip the entry once the program is gone, as after removing the package.
           "TryExec=" + escapedValue(path) + "\n"
           "Icon=tovrinel\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

} // namespace

AutostartEntry::AutostartEntry(std::string name)
    : name_(std::move(name))
{
}

std::optional<std::filesystem::path> AutostartEntry::path() const
{
    std::filesystem::path config;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (absolute(configHome)) {
        config = configHome;
    } else {
        // The user database is asked only when HOME is unset or relative, and its answer must be
        // absolute as well.
        if (!absolute(home)) {
            const passwd* user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (!absolute(home))
            return std::nullopt;
        config = std::filesystem::path(home) / ".config";
    }
    return config / "autostart" / (name_ + ".desktop");
}

std::optional<std::string> AutostartEntry::write(const std::filesystem::path& program) const
{
    const auto entry = path();
    if (!entry)
        return noConfigFolder;
    // Checked before makeFolders(), so a refused program leaves no new folders behind.
    const auto contents = entryText(program);
    if (!contents)
        return "cannot write an autostart entry for " + program.string() + ": its path holds control characters";
    if (auto failed = makeFolders(entry->parent_path()))
        return failed;

    // Written beside the entry and renamed over it, so a session never reads half an entry.
    std::filesystem::path partial = *entry;
    partial += ".partial";
    // O_TRUNC reuses a partial file left by an interrupted run; O_NOFOLLOW makes the open fail if
    // that name is a symbolic link, instead of writing to its target.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return failure("write", *entry, errno);
    // The contents are flushed before the rename, so that the final name is not given to data the
    // disk has yet to receive.
    const bool written = writeAll(fd, *contents) && ::fsync(fd) == 0;
    // Saved now because close() may overwrite errno; if writing succeeded and only close() failed,
    // errno itself is the reason.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(partial.c_str());
        return failure("write", *entry, error);
    }
    if (::rename(partial.c_str(), entry->c_str()) != 0) {
        const int error = errno;
        ::unlink(partial.c_str());
        return failure("write", *entry, error);
    }
    return std::nullopt;
}

std::optional<std::string> AutostartEntry::remove() const
{
    const auto entry = path();
    if (!entry)
        return noConfigFolder;
    if (::unlink(entry->c_str()) != 0 && errno != ENOENT)
        return failure("remove", *entry, errno);
    return std::nullopt;
}

} // namespace tovrinel
