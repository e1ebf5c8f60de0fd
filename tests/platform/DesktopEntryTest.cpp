/*
 * Checks how desktop entry files are parsed, named for a locale and looked up for a window. The
 * first tests hand text straight to DesktopEntry::parse and compare the fields. The index tests
 * lay out real folder trees in a FixtureDirectory, call refreshIfChanged so that the index reads
 * them, and then ask find for an instance and a class. Tests that depend on environment variables
 * set them through ScopedVariable. The last test reads its tree in a forked child without root's
 * rights and gets the result back through the exit status.
 */
#include "platform/xdg/DesktopEntry.h"
#include "platform/xdg/DesktopEntryIndex.h"
#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/ScopedVariable.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

using namespace tovrinel;
using tovrinel::test::FixtureDirectory;
using tovrinel::test::ScopedVariable;

namespace {

// The full entry that several tests share. It has a plain name and names for a language, for a
// language with a country and for a language with a modifier, so each step of the locale fallback
// gives a different answer.
const char* const editor = "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Text Editor\n"
                           "Name[de]=Texteditor\n"
                           "Name[de_AT]=Texteditor (Österreich)\n"
                           "Name[sr@latin]=Uređivač\n"
                           "Name[sr]=Уређивач\n"
                           "Icon=accessories-text-editor\n"
                           "StartupWMClass=Gedit\n";

// Builds the smallest text that counts as an application. The name goes in raw, so callers write
// escapes as they stand in a file. What is passed as more lands in the main group and has to bring
// its own line feeds.
std::string entryNamed(const std::string& name, const std::string& more = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\n" + more;
}

} // namespace

TEST(DesktopEntry, ReadsOnlyShownApplications)
{
    // A case that leaves out icon and wmClass also demands that they stay empty, which is how the
    // Icon=compose of the action group is shown not to leak into the entry.
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> name; // nothing: not an entry
        std::string icon = {};
        std::string wmClass = {};
    };
    // Backslashes are doubled for C++: the file holds Two\sWords\\Back\tTab\q, which becomes a
    // space, one backslash and a tab, while the unknown \q keeps both its characters. The junk
    // case gives its length, 22, because the text contains null bytes at which a plain C string
    // would end.
    const Case cases[] = {
        { "a full entry", editor, "Text Editor", "accessories-text-editor", "Gedit" },
        { "spaces around the equals sign", "[Desktop Entry]\nType = Application\nName = Files  \n", "Files" },
        { "comments and blank lines", "# made by hand\n\n[Desktop Entry]\n# the name\nType=Application\n\nName=Files\n", "Files" },
        { "escapes", entryNamed("Two\\sWords\\\\Back\\tTab\\q"), "Two Words\\Back\tTab\\q" },
        { "keys of other groups do not count",
            "[Desktop Entry]\nType=Application\nName=Mail\n[Desktop Action Compose]\nName=Compose\nIcon=compose\n", "Mail" },
        { "a group before the main one",
            "[Other]\nName=Wrong\n[Desktop Entry]\nType=Application\nName=Right\n", "Right" },
        { "line ends of DOS", "[Desktop Entry]\r\nType=Application\r\nName=Files\r\n", "Files" },
        { "invalid UTF-8 in the name", entryNamed("Caf\xe9"), "Caf\uFFFD" },
        // A byte-order mark at the start of the file marks its encoding; anywhere else it is
        // a character of the text.
        { "a byte-order mark before the group header", std::string("\xEF\xBB\xBF") + editor, "Text Editor", "accessories-text-editor", "Gedit" },
        { "a byte-order mark that starts a name", entryNamed("\uFEFFFiles"), "\uFEFFFiles" },
        { "a second byte-order mark is no group header", std::string("\xEF\xBB\xBF\xEF\xBB\xBF") + editor, std::nullopt },
        { "a link, not an application", "[Desktop Entry]\nType=Link\nName=Website\n", std::nullopt },
        { "no type", "[Desktop Entry]\nName=Files\n", std::nullopt },
        { "hidden", entryNamed("Files", "Hidden=true\n"), std::nullopt },
        { "hidden false", entryNamed("Files", "Hidden=false\n"), "Files" },
        { "no name", "[Desktop Entry]\nType=Application\nName[de]=Dateien\n", std::nullopt },
        { "no main group", "Type=Application\nName=Files\n", std::nullopt },
        { "binary junk", std::string("\x7f" "ELF\0\0\x01[Desktop Entry]", 22), std::nullopt },
        { "empty", "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto entry = DesktopEntry::parse(c.text, "id");
        // Has to stop the test on a mismatch: past this line entry and c.name are both present or
        // both absent, so reading *c.name below is valid.
        ASSERT_EQ(entry.has_value(), c.name.has_value());
        if (!entry)
            continue;
        EXPECT_EQ(entry->localizedName(""), *c.name);
        EXPECT_EQ(entry->icon, c.icon);
        EXPECT_EQ(entry->startupWMClass, c.wmClass);
    }
}

TEST(DesktopEntry, PicksTheNameOfTheLocale)
{
    const auto entry = DesktopEntry::parse(editor, "org.example.Editor");
    ASSERT_TRUE(entry);
    // The encoding after the dot makes no difference. For de_CH@euro there is neither a country
    // nor a modifier name, so plain de answers; sr_RS@latin reaches sr@latin before sr, which
    // keeps the Latin spelling apart from the Cyrillic one.
    const std::pair<const char*, const char*> cases[] = {
        { "de_AT.UTF-8", "Texteditor (Österreich)" },
        { "de_AT", "Texteditor (Österreich)" },
        { "de_DE.UTF-8", "Texteditor" },
        { "de", "Texteditor" },
        { "de_CH@euro", "Texteditor" },
        { "sr_RS@latin", "Uređivač" },
        { "sr_RS.UTF-8", "Уређивач" },
        { "fr_FR.UTF-8", "Text Editor" },
        { "C", "Text Editor" },
        { "POSIX", "Text Editor" },
        { "", "Text Editor" },
    };
    for (const auto& [locale, expected] : cases) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(entry->localizedName(locale), expected);
    }
}

TEST(DesktopEntry, TakesTheLocaleFromTheEnvironmentInOrder)
{
    struct Case {
        const char *all, *messages, *lang, *expected;
    };
    // An empty LC_ALL counts as not set, so the second case moves on to LC_MESSAGES. With nothing
    // set the answer is an empty string, for which localizedName gives the plain name.
    const Case cases[] = {
        { "de_AT.UTF-8", "fr_FR.UTF-8", "sr_RS.UTF-8", "de_AT.UTF-8" },
        { "", "fr_FR.UTF-8", "sr_RS.UTF-8", "fr_FR.UTF-8" },
        { nullptr, nullptr, "sr_RS.UTF-8", "sr_RS.UTF-8" },
        { nullptr, nullptr, nullptr, "" },
    };
    for (const auto& c : cases) {
        // All three are set in each case, so that the environment the tests were started in cannot
        // decide the result. They last until the end of the loop's body, past the check.
        ScopedVariable all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(DesktopEntry::messagesLocale(), c.expected);
    }
}

TEST(DesktopEntryIndex, FindsEntriesByWindowClassThenById)
{
    FixtureDirectory data;
    const auto user = data.folder("home/applications");
    const auto system = data.folder("system/applications");
    data.write("system/applications/org.example.Editor.desktop", editor);
    data.write("system/applications/xterm.desktop", entryNamed("Terminal"));
    // Folder names become part of the id, joined by a dash: kde/viewer.desktop is found as
    // kde-viewer.
    data.write("system/applications/kde/viewer.desktop", entryNamed("Viewer"));
    data.write("system/applications/notes.desktop", entryNamed("Notes (system)"));
    data.write("home/applications/notes.desktop", entryNamed("Notes (mine)"));
    data.write("system/applications/calc.desktop", entryNamed("Calculator"));
    // The index has to remember this id although the entry itself is not shown. If it merely
    // skipped the file, the system's Calculator would come back.
    data.write("home/applications/calc.desktop", entryNamed("Calculator", "Hidden=true\n"));
    data.write("system/applications/player.desktop", entryNamed("Player", "StartupWMClass=mpv\n"));
    // The text is a valid entry, so only the file's ending keeps it out of the index.
    data.write("system/applications/readme.txt", entryNamed("Not an entry"));

    // The order is the precedence: user comes first, so its notes.desktop wins over the system's.
    DesktopEntryIndex index({ user, system });
    index.refreshIfChanged();
    struct Case {
        const char* what;
        const char *instance, *windowClass;
        std::optional<std::string> name;
    };
    // Ids are compared without regard to case, so XTerm finds xterm.desktop. StartupWMClass is
    // not: the entry says Gedit, which neither GEDIT nor "gedit " with its trailing space matches.
    const Case cases[] = {
        { "StartupWMClass against the class", "gedit", "Gedit", "Text Editor" },
        { "StartupWMClass against the instance", "mpv", "Mpv", "Player" },
        { "the id against the class, ignoring case", "uxterm", "XTerm", "Terminal" },
        { "the id against the instance", "xterm", "UXTerm", "Terminal" },
        { "the id of an entry in a subfolder", "kde-viewer", "KdeViewer", "Viewer" },
        { "an earlier folder wins", "notes", "Notes", "Notes (mine)" },
        { "a hidden entry hides the later one", "calc", "Calc", std::nullopt },
        { "no such entry", "xeyes", "XEyes", std::nullopt },
        { "a file that is not an entry", "readme", "Readme", std::nullopt },
        { "StartupWMClass is matched exactly", "GEDIT", "gedit ", std::nullopt },
        { "no class at all", "", "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto entry = index.find(c.instance, c.windowClass);
        ASSERT_EQ(entry != nullptr, c.name.has_value());
        if (entry) {
            EXPECT_EQ(entry->localizedName(""), *c.name);
        }
    }
}

TEST(DesktopEntryIndex, ReadsTheFoldersAgainOnlyWhenTheyChange)
{
    FixtureDirectory data;
    const auto folder = data.path() / "applications"; // not there yet
    DesktopEntryIndex index({ folder });
    index.refreshIfChanged();
    // A folder that does not exist is no error; the index is just empty until the folder appears.
    EXPECT_EQ(index.find("files", "Files"), nullptr);

    // Each change is looked at at once, so on a file system with coarse times (tmpfs) most
    // come in the same tick of the folder's time as the change before.
    data.write("applications/files.desktop", entryNamed("Files"));
    EXPECT_TRUE(index.refreshIfChanged());
    ASSERT_NE(index.find("files", "Files"), nullptr);

    // A folder whose time is past the tick of the last reading is read once more, then not.
    std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_TRUE(index.refreshIfChanged());
    // With the folder's time an hour old, a new change could not leave the same time behind, so an
    // equal time is enough to skip the reading.
    EXPECT_FALSE(index.refreshIfChanged());
    EXPECT_FALSE(index.refreshIfChanged());

    // Replaced the way packages are installed: written aside, then renamed over it.
    const auto file = folder / "files.desktop";
    // The temporary name does not end in .desktop, so the file is no entry until the rename.
    data.write("applications/.files.tmp", entryNamed("File Manager"));
    std::filesystem::rename(folder / ".files.tmp", file);
    index.refreshIfChanged();
    ASSERT_NE(index.find("files", "Files"), nullptr);
    // The id is the same as before the rename, so only the new name proves that the file's text
    // was read again and not kept from the earlier reading.
    EXPECT_EQ(index.find("files", "Files")->localizedName(""), "File Manager");

    // This write also makes the folder sub, so the index has to walk into a folder that was not
    // there at its last reading.
    data.write("applications/sub/mail.desktop", entryNamed("Mail"));
    index.refreshIfChanged();
    EXPECT_NE(index.find("sub-mail", "Sub-mail"), nullptr);

    // A new reading must also drop what has gone, not only add what has come.
    std::filesystem::remove(file);
    index.refreshIfChanged();
    EXPECT_EQ(index.find("files", "Files"), nullptr);
}

TEST(DesktopEntryIndex, StandardFoldersFollowTheXdgVariables)
{
    struct Case {
        const char *dataHome, *home, *dataDirs;
        std::vector<std::filesystem::path> expected;
    };
    // Empty variables count as not set and bring the default folders. Relative paths are left out,
    // and so are empty items: /a:relative::/b gives only /a and /b. A relative XDG_DATA_HOME falls
    // back to .local/share under HOME.
    const Case cases[] = {
        { "/d/home", "/home/u", "/a:/b", { "/d/home/applications", "/a/applications", "/b/applications" } },
        { nullptr, "/home/u", nullptr, { "/home/u/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications" } },
        { "", "/home/u", "", { "/home/u/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications" } },
        { "relative", "/home/u", "/a:relative::/b", { "/home/u/.local/share/applications", "/a/applications", "/b/applications" } },
    };
    for (const auto& c : cases) {
        ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome), home("HOME", c.home), dataDirs("XDG_DATA_DIRS", c.dataDirs);
        EXPECT_EQ(DesktopEntryIndex::standardFolders(), c.expected);
    }
}

TEST(DesktopEntryIndex, AFolderItCannotReadIsSkippedAndTheWalkGoesOn)
{
    FixtureDirectory data;
    // Enough entries that some come after the folder in whatever order the file system lists them.
    constexpr int count = 40;
    for (int i = 0; i < count; ++i)
        data.write("applications/app" + std::to_string(i) + ".desktop", entryNamed("App " + std::to_string(i)));
    // The folder is filled first and locked afterwards, because without root's rights nothing
    // could be written into it once its permissions are gone.
    const auto locked = data.folder("applications/locked");
    data.write("applications/locked/inside.desktop", entryNamed("Inside"));
    // mkdtemp opens the fixture's root to its owner alone. The child may run as another user, who
    // must be able to list and enter it, or no entry at all would be found.
    std::filesystem::permissions(data.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read
            | std::filesystem::perms::group_exec | std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    std::filesystem::permissions(locked, std::filesystem::perms::none);

    // Root reads every folder, so the walk runs as nobody, in a child process of its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, since after setuid the process no longer has the right to
        // change it. When the tests do not run as root the user stays the same, and the locked
        // folder is closed to that user anyway.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            std::_Exit(255);
        DesktopEntryIndex index({ data.path() / "applications" });
        index.refreshIfChanged();
        int found = 0;
        for (int i = 0; i < count; ++i)
            found += index.find("app" + std::to_string(i), "") != nullptr;
        // _Exit skips destructors and exit handlers, so the child's copy of data does not remove
        // the tree that the parent still uses. An exit status holds 0 to 255: 40 means every entry
        // was found, 254 that the locked one was seen and 255 that the rights could not be
        // dropped.
        std::_Exit(index.find("inside", "") ? 254 : found);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Opened again before the remaining checks can end the test, so that the fixture's destructor
    // is able to empty the folder.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    // A child ended by a signal has no exit status to compare.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), count);
}
