/*
 * Implements the fakes' lookups and recordings. Tests fill public tables and lists, the code under
 * test reads them through the port interfaces, and calls leave traces such as linksMade and
 * executed for the test to check. Anything not set up beforehand comes back as null or an empty
 * optional.
 */
#include "tests/support/FakePlatform.h"

#include <sstream>

namespace tovrinel::test {

std::unique_ptr<DisplayLink> FakeDisplay::displayLink(const Screen& screen, std::shared_ptr<TickProxy> target)
{
    ++linksMade;
    lastScreen = screen.id;
    auto link = std::make_unique<FakeDisplayLink>(std::move(target));
    link->neverStops = linksNeverStop;
    // The caller owns the link; this pointer only observes it and is usable only while the caller
    // keeps the link alive.
    lastLink = link.get();
    return link;
}

RunningApplicationPtr FakeRegistry::runningApplication(std::int32_t pid)
{
    for (auto& app : apps) {
        if (app->processIdentifier() == pid)
            return app;
    }
    return nullptr;
}

std::shared_ptr<FakeApplication> FakeRegistry::add(std::int32_t pid, std::optional<std::string> name, bool active)
{
    auto app = std::make_shared<FakeApplication>();
    app->pid = pid;
    app->name = std::move(name);
    app->active = active;
    apps.push_back(app);
    return app;
}

std::shared_ptr<FakeApplication> FakeRegistry::addPlayer(std::string bundleIdentifier)
{
    auto app = std::make_shared<FakeApplication>();
    app->bundle = std::move(bundleIdentifier);
    // The pid stays at its default 0, so runningApplication() cannot tell several players apart.
    app->policy = ActivationPolicy::accessory;
    apps.push_back(app);
    return app;
}

std::optional<ScriptReply> FakeScriptRunner::execute(std::string_view source)
{
    executed.emplace_back(source);
    // The reply stays in the table, so running the same script again gets the same answer.
    auto it = replies.find(source);
    if (it == replies.end())
        return std::nullopt;
    return it->second;
}

void FakeScriptRunner::replyText(std::string_view script, std::string text)
{
    ScriptReply reply;
    // The bytes are copied before the next line moves the text away.
    reply.data.assign(text.begin(), text.end());
    reply.stringValue = std::move(text);
    replies[std::string(script)] = std::move(reply);
}

void FakeScriptRunner::replyData(std::string_view script, std::vector<std::uint8_t> bytes)
{
    replies[std::string(script)] = ScriptReply { std::nullopt, std::move(bytes) };
}

ImagePtr FakeImageDecoder::decode(std::span<const std::uint8_t> bytes)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string tag;
    int w = 0, h = 0;
    // "IMG 2 3" gives a 2 by 3 image with 6 pixels; a wrong tag, a missing number or a size of
    // zero or less gives null, as undecodable data would.
    if (!(in >> tag >> w >> h) || tag != "IMG" || w <= 0 || h <= 0)
        return nullptr;
    auto image = std::make_shared<Image>();
    image->width = w;
    image->height = h;
    image->pixels.assign(static_cast<size_t>(w) * h, 0xff000000u);
    return image;
}

} // namespace tovrinel::test
