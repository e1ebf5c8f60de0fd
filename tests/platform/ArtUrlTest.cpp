/*
 * Checks which art URLs yield bytes and which yield nothing: local files and inline data are read
 * up to a size cap, while network URLs, special files and malformed input give an empty optional.
 * Real files, FIFOs, devices and a listening socket stand behind the URLs, so a refusal is tested
 * against something that is there to be read. Reads that could block go through
 * readWithoutHanging.
 */
#include "platform/mpris/ArtUrl.h"
#include "tests/platform/FixtureDirectory.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovrinel;
using tovrinel::test::FixtureDirectory;

namespace {

std::string fileUrl(const std::filesystem::path& path)
{
    // Full encoding turns characters such as space, # and % into percent escapes. Left bare, the #
    // in "My Album #1" would start a fragment and cut the path short.
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
}

std::vector<std::uint8_t> bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

// Reads on another thread so that a read that hangs fails the test instead of stopping it.
std::optional<std::vector<std::uint8_t>> readWithoutHanging(const std::string& url)
{
    // launch::async forces a real thread. Under the default policy the read could be deferred and
    // would then run, and hang, inside get().
    auto reading = std::async(std::launch::async, [url] { return ArtUrl::read(url); });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << url << " hangs";
        // A normal return would not help, because the destructor of a future from std::async waits
        // for its thread. _Exit ends the process without running destructors.
        std::_Exit(1); // the thread cannot be stopped
    }
    return reading.get();
}

} // namespace

TEST(ArtUrl, ReadsALocalFile)
{
    FixtureDirectory dir;
    const auto plain = dir.write("cover.jpg", "picture bytes");
    const auto spaced = dir.write("My Album #1/ö cover%.png", "other bytes");
    dir.link("link.jpg", plain);
    EXPECT_EQ(ArtUrl::read(fileUrl(plain)), bytes("picture bytes"));
    EXPECT_EQ(ArtUrl::read(fileUrl(spaced)), bytes("other bytes"));
    EXPECT_EQ(ArtUrl::read(fileUrl(dir.path() / "link.jpg")), bytes("picture bytes"));
    EXPECT_EQ(ArtUrl::read("file://localhost" + plain.string()), bytes("picture bytes"));
    EXPECT_EQ(ArtUrl::read("FILE://" + plain.string()), bytes("picture bytes"));
}

TEST(ArtUrl, DecodesInlineData)
{
    // The rows cover a line break inside base64, an upper-case BASE64 marker, an escaped padding
    // sign (%3D is =) and a zero byte. That last one needs the explicit length 7, since a string
    // built from the literal alone would stop after "hello". Bad base64, an empty payload and a
    // missing comma give nothing.
    const struct {
        const char* url;
        std::optional<std::string> bytes;
    } cases[] = {
        { "data:image/png;base64,aGVsbG8=", "hello" },
        { "data:;base64,aGVs\nbG8=", "hello" },
        { "data:image/png;BASE64,aGVsbG8%3D", "hello" },
        { "data:image/png,he%6Clo%00x", std::string("hello\0x", 7) },
        { "data:,hello", "hello" },
        { "data:image/png;base64,a*b", std::nullopt },
        { "data:image/png;base64,", std::nullopt },
        { "data:image/png;base64", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto read = ArtUrl::read(c.url);
        ASSERT_EQ(read.has_value(), c.bytes.has_value());
        if (read) {
            EXPECT_EQ(*read, bytes(*c.bytes));
        }
    }
}

TEST(ArtUrl, ADataUrlOverItsCapGivesNothing)
{
    std::string url = "data:,";
    // The cap counts the whole URL: the six characters of "data:," use up part of it, so
    // maxDataUrlBytes - 6 bytes of payload remain.
    url.resize(ArtUrl::maxDataUrlBytes, 'a');
    EXPECT_EQ(ArtUrl::read(url)->size(), ArtUrl::maxDataUrlBytes - 6);
    url += 'a';
    EXPECT_EQ(ArtUrl::read(url), std::nullopt);
}

TEST(ArtUrl, NamesNothingItCanRead)
{
    FixtureDirectory dir;
    const auto cover = dir.write("cover.jpg", "picture bytes");
    // The cover exists, so the bare path and the URL with another host are refused for their form
    // and not for want of a file.
    for (const std::string& url : { std::string(), std::string("cover.jpg"), std::string("file:cover.jpg"), cover.string(), "file://otherhost" + cover.string(),
             fileUrl(dir.path() / "missing.jpg"), std::string("ftp://example.org/cover.jpg"), std::string("attachment://cover") }) {
        SCOPED_TRACE(url);
        EXPECT_EQ(ArtUrl::read(url), std::nullopt);
    }
}

TEST(ArtUrl, AFifoGivesNothingAndDoesNotBlock)
{
    FixtureDirectory dir;
    const auto fifo = dir.path() / "cover.jpg";
    // A plain blocking open of a FIFO for reading waits until a writer appears, so this first read
    // tests the opening itself.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readWithoutHanging(fileUrl(fifo)), std::nullopt);
    // With a writer that never writes, a read would wait for ever.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    // On Linux, O_RDWR opens a FIFO without waiting for a peer, and this descriptor then counts as
    // its writer.
    ASSERT_GE(writer, 0);
    EXPECT_EQ(readWithoutHanging(fileUrl(fifo)), std::nullopt);
    ::close(writer);
}

TEST(ArtUrl, ADeviceGivesNothing)
{
    EXPECT_EQ(readWithoutHanging("file:///dev/zero"), std::nullopt);
    FixtureDirectory dir;
    // The link has an ordinary picture name, so the refusal must rest on what it points to.
    dir.link("cover.jpg", "/dev/zero");
    EXPECT_EQ(readWithoutHanging(fileUrl(dir.path() / "cover.jpg")), std::nullopt);
}

TEST(ArtUrl, ADirectoryGivesNothing)
{
    FixtureDirectory dir;
    // Linux lets a directory be opened for reading, so a successful open does not yet mean there
    // is a file to read.
    const auto folder = dir.folder("cover.jpg");
    EXPECT_EQ(ArtUrl::read(fileUrl(folder)), std::nullopt);
}

TEST(ArtUrl, AFileOverTheLimitGivesNothing)
{
    FixtureDirectory dir;
    const auto huge = dir.write("huge.jpg", "");
    std::filesystem::resize_file(huge, 200u * 1024 * 1024); // sparse: no disk used
    EXPECT_EQ(ArtUrl::read(fileUrl(huge)), std::nullopt);

    const auto justOver = dir.write("over.jpg", "");
    // One byte over the cap is refused, and below exactly maxBytes is accepted, which pins the
    // limit from both sides.
    std::filesystem::resize_file(justOver, ArtUrl::maxBytes + 1);
    EXPECT_EQ(ArtUrl::read(fileUrl(justOver)), std::nullopt);

    const auto atLimit = dir.write("limit.jpg", "");
    std::filesystem::resize_file(atLimit, ArtUrl::maxBytes);
    const auto read = ArtUrl::read(fileUrl(atLimit));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), ArtUrl::maxBytes);
}

TEST(ArtUrl, NetworkUrlsAreNeverFetched)
{
    // Non-blocking, so that the accept at the end returns at once when nobody has connected.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at zero, so the kernel picks a free one, and getsockname reads it back for
    // the URLs.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // From here on the kernel completes connections by itself and queues them, so an attempt would
    // leave a trace without any accept running.
    ASSERT_EQ(::listen(server, 8), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const auto port = std::to_string(ntohs(address.sin_port));
    for (const char* scheme : { "http", "https", "HTTP" }) {
        SCOPED_TRACE(scheme);
        EXPECT_EQ(ArtUrl::read(std::string(scheme) + "://127.0.0.1:" + port + "/cover.png"), std::nullopt);
    }
    // A connection made during the reads would be waiting to be accepted by now.
    const int accepted = ::accept(server, nullptr, nullptr);
    EXPECT_LT(accepted, 0);
    if (accepted >= 0)
        ::close(accepted);
    ::close(server);
}
