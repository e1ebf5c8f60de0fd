#pragma once

#include "core/ports/ApplicationRegistry.h"
#include "core/ports/Clock.h"
#include "core/ports/DisplayLink.h"
#include "core/ports/HostStatistics.h"
#include "core/ports/ImageDecoder.h"
#include "core/ports/PowerSources.h"
#include "core/ports/Scheduler.h"
#include "core/ports/ScriptRunner.h"
#include "core/ports/TextCatalogue.h"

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
