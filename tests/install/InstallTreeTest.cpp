// `cmake --install` into a temporary prefix: every file in place and nothing else, the
// desktop entry, metadata and man pages accepted by their validators, and the installed
// programs running from the prefix with nothing that leads back into the build tree.
#include "tests/support/Program.h"
#include "tests/platform/FixtureDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace tovrinel::test;
namespace fs = std::filesystem;

namespace {

const std::string appId = TOVRINEL_APP_ID;
constexpr int iconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256, 512 };

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The width and height in a PNG's header chunk.
std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path& file)
{
    const std::string bytes = contents(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return { 0, 0 };
    auto big = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16
            | std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    return { big(16), big(20) };
}

class InstallTree : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        prefix_ = new FixtureDirectory;
        // Stripped, so a path left in the programs is one they use, not debugging information.
        // All our files are in the one default component; naming it keeps the user's own
        // build/install_manifest.txt, which the README's uninstalling reads.
        const auto installed = run({ TOVRINEL_CMAKE,
            { "--install", TOVRINEL_BUILD_DIR, "--prefix", prefix().string(), "--strip", "--component", "Unspecified" }, {} });
        ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    }
    static void TearDownTestSuite()
    {
        delete prefix_;
        prefix_ = nullptr;
    }
    static const fs::path& prefix() { return prefix_->path(); }

    // Runs a program of the prefix with nothing of the build tree on its way.
    static Program::Ended runInstalled(const std::string& name, std::vector<std::string> arguments)
    {
        return run({ (prefix() / "bin" / name).string(), std::move(arguments),
            { { "PATH", (prefix() / "bin").string() + ":/usr/bin:/bin" }, { "LD_LIBRARY_PATH", std::nullopt } } });
    }

private:
    static inline FixtureDirectory* prefix_ = nullptr;
};

} // namespace

TEST_F(InstallTree, HoldsEveryFileAndNothingElse)
{
    std::set<std::string> expected {
        "bin/tovrinel",
        "bin/tovrinel-status",
        "share/applications/" + appId + ".desktop",
        "share/metainfo/" + appId + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/tovrinel.svg",
        "share/man/man1/tovrinel.1",
        "share/man/man1/tovrinel-status.1",
        "share/doc/tovrinel/LICENSE",
    };
    for (int size : iconSizes)
        expected.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/tovrinel.png");
    // The compiled translations, one for each translation source.
    for (const auto& item : fs::directory_iterator(TOVRINEL_SOURCE_DIR "/translations"))
        expected.insert("share/tovrinel/translations/" + item.path().stem().string() + ".qm");

    std::set<std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(prefix())) {
        if (!item.is_directory())
            found.insert(fs::relative(item.path(), prefix()).string());
    }
    EXPECT_EQ(found, expected);

    for (const char* program : { "bin/tovrinel", "bin/tovrinel-status" })
        EXPECT_NE(fs::status(prefix() / program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
    EXPECT_EQ(contents(prefix() / "share/doc/tovrinel/LICENSE"), contents(TOVRINEL_SOURCE_DIR "/LICENSE"));
}

// KWin lets a program read its window list when a desktop entry names the program's own path in
// Exec and lists the protocol.
TEST_F(InstallTree, TheDesktopEntryNamesTheInstalledProgramAndAsksKWinForItsWindowList)
{
    const std::string entry = contents(prefix() / "share/applications" / (appId + ".desktop"));
    const std::string program = (prefix() / "bin/tovrinel").string();
    EXPECT_NE(entry.find("\nExec=" + program + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nX-KDE-Wayland-Interfaces=org_kde_plasma_window_management\n"), std::string::npos) << entry;
}

TEST_F(InstallTree, IconsAreRenderedAtTheSizeTheirFolderNames)
{
    for (int size : iconSizes) {
        const auto file = prefix() / ("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/tovrinel.png");
        EXPECT_EQ(pngSize(file), std::make_pair(std::uint32_t(size), std::uint32_t(size))) << file;
    }
    EXPECT_NE(contents(prefix() / "share/icons/hicolor/scalable/apps/tovrinel.svg").find("<svg"), std::string::npos);
}

TEST_F(InstallTree, DesktopEntryMetadataAndManPagesPassTheirValidators)
{
    const auto entry = run({ "/usr/bin/desktop-file-validate", { (prefix() / "share/applications" / (appId + ".desktop")).string() }, {} });
    EXPECT_EQ(entry.status, 0);
    EXPECT_EQ(entry.out + entry.err, "");

    // No network: the check must not depend on the machine's connection.
    const auto metainfo = run({ "/usr/bin/appstreamcli",
        { "validate", "--no-net", "--no-color", (prefix() / "share/metainfo" / (appId + ".metainfo.xml")).string() }, {} });
    EXPECT_EQ(metainfo.status, 0) << metainfo.out << metainfo.err;

    for (const char* page : { "tovrinel", "tovrinel-status" }) {
        const fs::path file = prefix() / "share/man/man1" / (std::string(page) + ".1");
        const auto rendered = run({ "/usr/bin/man", { "--warnings", "-l", file.string() },
            { { "MANPAGER", "cat" }, { "MANWIDTH", "80" }, { "LC_ALL", "C.UTF-8" } } });
        EXPECT_EQ(rendered.status, 0) << page;
        EXPECT_EQ(rendered.err, "") << page;
        EXPECT_NE(rendered.out.find("NAME"), std::string::npos) << page;
    }
}

TEST_F(InstallTree, EveryFileCarriesTheOneVersionOfTheBuild)
{
    const auto version = runInstalled("tovrinel", { "--version" });
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tovrinel " TOVRINEL_VERSION "\n");
    EXPECT_NE(contents(prefix() / "share/metainfo" / (appId + ".metainfo.xml")).find("<release version=\"" TOVRINEL_VERSION "\""),
        std::string::npos);
    for (const char* page : { "tovrinel", "tovrinel-status" })
        EXPECT_NE(contents(prefix() / "share/man/man1" / (std::string(page) + ".1")).find("\"Tovrinel " TOVRINEL_VERSION "\""),
            std::string::npos)
            << page;
}

TEST_F(InstallTree, ProgramsRunFromThePrefixWithNoPathIntoTheBuildTree)
{
    for (const char* program : { "tovrinel", "tovrinel-status" }) {
        const std::string binary = contents(prefix() / "bin" / program);
        EXPECT_EQ(binary.find(TOVRINEL_BUILD_DIR), std::string::npos) << program << " names the build tree";
        const auto dynamic = run({ "/usr/bin/readelf", { "--dynamic", (prefix() / "bin" / program).string() }, {} });
        EXPECT_EQ(dynamic.out.find("PATH"), std::string::npos) << dynamic.out; // no RPATH or RUNPATH
    }

    Program island({ (prefix() / "bin/tovrinel").string(), {}, { { "PATH", (prefix() / "bin").string() + ":/usr/bin:/bin" } } });
    EXPECT_EQ(island.nextLine(), "[Tovrinel] centered panel=(530.0, 748.0, 380.0, 152.0) screenMidX=720.0");
    EXPECT_TRUE(island.running());

    const auto status = runInstalled("tovrinel-status", {});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out.substr(0, 9), "{\"media\":") << status.out;
}
