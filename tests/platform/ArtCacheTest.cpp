/*
 * Checks that a cover read twice from the same URL comes from memory while its file keeps its size
 * and time, and that a newer time or another URL gives the right bytes. Reads are not counted: the
 * helper changes a byte and puts the times back, so getting the old byte shows that the file was
 * not read again.
 */
#include "platform/mpris/ArtCache.h"
#include "platform/mpris/ArtUrl.h"
#include "tests/platform/FixtureDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

using namespace tovrinel;
using tovrinel::test::FixtureDirectory;

namespace {

void overwriteFirstByteKeepingTheTime(const std::filesystem::path& file, char byte)
{
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    {
        // Opening for both in and out keeps the contents, where out alone would empty the file.
        // The block closes the stream, so the write reaches the file before the times are set
        // back.
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.put(byte);
    }
    // The inode's change time cannot be set back this way, so a cache that compared it would fail
    // the test.
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

} // namespace

TEST(ArtCache, ACoverAtTheSizeCapIsReadOnceWhileItsFileStaysTheSame)
{
    FixtureDirectory dir;
    const auto cover = dir.write("cover.jpg", std::string(ArtUrl::maxBytes, 'a'));
    const auto url = "file://" + cover.string();
    ArtCache cache;
    const auto first = cache.read(url);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), ArtUrl::maxBytes);

    // Changed behind the cache's back, with its old size and time: still the bytes read before,
    // so the file was not read again.
    overwriteFirstByteKeepingTheTime(cover, 'b');
    EXPECT_EQ(cache.read(url)->front(), 'a');

    // A real change is seen.
    const timespec now[2] = { { 0, UTIME_NOW }, { 0, UTIME_NOW } };
    // UTIME_NOW makes the kernel use the present time. Size and bytes stay as they are, so the
    // time alone must cause the new read.
    ASSERT_EQ(::utimensat(AT_FDCWD, cover.c_str(), now, 0), 0);
    EXPECT_EQ(cache.read(url)->front(), 'b');

    // One byte past the cap is no cover at all.
    dir.write("cover.jpg", std::string(ArtUrl::maxBytes + 1, 'c'));
    EXPECT_FALSE(cache.read(url));
}

TEST(ArtCache, AnotherUrlIsReadAnew)
{
    FixtureDirectory dir;
    const auto one = dir.write("one.png", "one");
    const auto two = dir.write("two.png", "two");
    ArtCache cache;
    EXPECT_EQ(cache.read("file://" + one.string()), (std::vector<std::uint8_t> { 'o', 'n', 'e' }));
    EXPECT_EQ(cache.read("file://" + two.string()), (std::vector<std::uint8_t> { 't', 'w', 'o' }));
    EXPECT_EQ(cache.read("data:,inline"), (std::vector<std::uint8_t> { 'i', 'n', 'l', 'i', 'n', 'e' }));
    EXPECT_FALSE(cache.read("https://example.invalid/cover.png"));
    EXPECT_EQ(cache.read("file://" + one.string()), (std::vector<std::uint8_t> { 'o', 'n', 'e' }));
}
