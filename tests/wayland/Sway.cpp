/*
 * Drives sway by running swaymsg and grim through shellOutput() and parsing the JSON or PNG they
 * print. Commands for the private sway and for its host share commandOn(), which differs only in
 * the socket it names. Error output is discarded, so a tool that fails shows up as false or as an
 * empty result.
 */
#include "tests/wayland/Sway.h"

#include "tests/wayland/Compositor.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tovrinel::test::Sway {

namespace {

// Inside single quotes the shell leaves all but the quote itself alone, so each quote closes the
// string, adds an escaped one and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Searches depth first, tiled children before floating ones. An empty object means that nothing
// below this node has the focus.
QJsonObject findFocused(const QJsonObject& node)
{
    if (node.value("focused").toBool())
        return node;
    for (const char* children : { "nodes", "floating_nodes" }) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            const QJsonObject found = findFocused(child.toObject());
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

bool commandOn(const std::string& socket, const std::string& text)
{
    // With no socket given, swaymsg uses the SWAYSOCK it inherits.
    const std::string on = socket.empty() ? "" : "SWAYSOCK=" + quoted(socket) + " ";
    const QJsonDocument reply = QJsonDocument::fromJson(shellOutput(on + "swaymsg -r -- " + quoted(text) + " 2>/dev/null"));
    const QJsonArray results = reply.array();
    if (results.isEmpty())
        return false;
    // Sway answers with one result for each command in the text, so a line of several succeeds
    // only if all of them do.
    for (const QJsonValue& result : results) {
        if (!result.toObject().value("success").toBool())
            return false;
    }
    return true;
}

} // namespace

bool command(const std::string& text) { return commandOn({}, text); }

bool hostCommand(const std::string& text)
{
    const char* host = std::getenv("TOVRINEL_HOST_SWAYSOCK");
    return host && *host && commandOn(host, text);
}

QJsonObject tree() { return QJsonDocument::fromJson(shellOutput("swaymsg -r -t get_tree 2>/dev/null")).object(); }

std::string focusedAppId()
{
    const QJsonObject focused = findFocused(tree());
    // X11 windows have no app_id, so their window class stands in for it.
    if (focused.value("shell").toString() == "xwayland")
        return focused.value("window_properties").toObject().value("class").toString().toStdString();
    return focused.value("app_id").toString().toStdString();
}

bool hasKeyboard()
{
    for (const QJsonValue& each : QJsonDocument::fromJson(shellOutput("swaymsg -r -t get_inputs 2>/dev/null")).array()) {
        if (each.toObject().value("type").toString() == "keyboard")
            return true;
    }
    return false;
}

std::vector<std::string> outputs()
{
    std::vector<std::string> names;
    for (const QJsonValue& each : QJsonDocument::fromJson(shellOutput("swaymsg -r -t get_outputs 2>/dev/null")).array()) {
        if (each.toObject().value("active").toBool())
            names.push_back(each.toObject().value("name").toString().toStdString());
    }
    return names;
}

QImage screenshot(const std::string& on)
{
    const std::string which = on.empty() ? "" : "-o " + quoted(on) + " ";
    return QImage::fromData(shellOutput("grim " + which + "- 2>/dev/null"), "PNG");
}

} // namespace tovrinel::test::Sway
