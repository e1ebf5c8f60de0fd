// tovrinel-status: one reading of everything the island shows, through the island's own code
// paths, printed as one JSON object. For when the island shows something unexpected.
#include "core/BatteryService.h"
#include "core/IslandModel.h"
#include "core/SystemMetricsService.h"
#include "platform/LinuxPorts.h"
#include "tools/status/JsonWriter.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace tovrinel;

namespace {

// The processor is measured over this long, as the island measures it between two refreshes.
constexpr int cpuIntervalMilliseconds = 500;

void waitFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void writeMedia(JsonWriter& json, const MediaSnapshot& media)
{
    json.beginObject();
    json.key("hasSession");
    json.value(media.hasSession);
    json.key("title");
    json.value(media.title);
    json.key("artist");
    json.value(media.artist);
    json.key("isPlaying");
    json.value(media.isPlaying);
    json.key("artwork");
    if (media.artwork) {
        json.beginObject();
        json.key("width");
        json.value(media.artwork->width);
        json.key("height");
        json.value(media.artwork->height);
        json.endObject();
    } else {
        json.null();
    }
    json.endObject();
}

void writeBattery(JsonWriter& json, const BatterySnapshot& battery)
{
    json.beginObject();
    json.key("percent");
    if (battery.percent)
        json.value(static_cast<long long>(*battery.percent));
    else
        json.null();
    json.key("isCharging");
    json.value(battery.isCharging);
    json.endObject();
}

void writeApps(JsonWriter& json, const std::vector<AppInfo>& apps)
{
    json.beginArray();
    for (const auto& app : apps) {
        json.beginObject();
        json.key("id");
        json.value(app.id);
        json.key("name");
        json.value(app.name);
        json.key("hasIcon");
        json.value(app.icon != nullptr);
        json.endObject();
    }
    json.endArray();
}

} // namespace

int main(int argc, char** argv)
{
    // No window is shown; without a display the reading still works, with no applications.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);

    LinuxPorts platform;
    // The model's creation is the island's first refresh; it takes the first processor sample.
    IslandModel model(platform.ports());
    SystemMetricsService metrics(platform.ports().host);
    metrics.sampleCPU();
    waitFor(cpuIntervalMilliseconds);
    const double cpu = metrics.sampleCPU();
    model.refreshUseful();

    JsonWriter json;
    json.beginObject();
    json.key("media");
    writeMedia(json, model.media());
    json.key("cpu");
    json.value(cpu);
    json.key("ram");
    json.value(metrics.sampleRAM());
    json.key("battery");
    writeBattery(json, BatteryService::sample(platform.ports().power));
    json.key("apps");
    writeApps(json, model.apps());
    json.key("cpuText");
    json.value(model.cpuText());
    json.key("ramText");
    json.value(model.ramText());
    json.key("batteryText");
    json.value(model.batteryText());
    json.key("calendarTitle");
    json.value(model.calendarTitle());
    json.key("calendarSubtitle");
    json.value(model.calendarSubtitle());
    json.endObject();

    std::printf("%s\n", json.text().c_str());
    return 0;
}
