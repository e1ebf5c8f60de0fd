#pragma once

#include "core/ApplicationRegistry.h"
#include "core/Clock.h"
#include "core/DisplayLink.h"
#include "core/HostStatistics.h"
#include "core/ImageDecoder.h"
#include "core/PowerSources.h"
#include "core/Scheduler.h"
#include "core/ScriptRunner.h"
#include "core/TextCatalogue.h"

namespace tovrinel {

// Everything the island model reaches the outside world through. The application hands in
// the platform's implementations; tests hand in fakes with virtual time.
struct IslandPorts {
    DisplayPort& display;
    Scheduler& scheduler;
    ApplicationRegistry& registry;
    ScriptRunner& scripts;
    ImageDecoder& images;
    HostStatistics& host;
    PowerSources& power;
    Clock& clock;
    const TextCatalogue& texts;
};

} // namespace tovrinel
