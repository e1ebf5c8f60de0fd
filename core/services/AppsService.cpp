#include "core/services/AppsService.h"

#include "core/support/OutsideText.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace tovrinel::AppsService {

namespace {

// UTF-8 in NFC: comparing its bytes orders the texts by Unicode scalar values.
std::string composed(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    auto normalized = nfc->normalize(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status))
        return text;
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

struct Candidate {
    RunningApplicationPtr app;
    bool active;
    std::string name; // cut before anything lays it out
    std::string sortName;
};

} // namespace

std::vector<AppInfo> runningApps(ApplicationRegistry& registry, int limit)
{
    std::vector<Candidate> kept;
    for (auto& app : registry.runningApplications()) {
        if (app->activationPolicy() != ActivationPolicy::regular || app->isTerminated())
            continue;
        // Read once per entry: a sort whose keys change while it runs has no defined order.
        auto name = app->localizedName();
        auto shown = name ? OutsideText::cut(*name) : std::string("App");
        auto sortName = composed(name ? shown : std::string());
        kept.push_back({ app, app->isActive(), std::move(shown), std::move(sortName) });
    }

    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        if (a.active != b.active)
            return a.active;
        return a.sortName < b.sortName;
    });

    const auto count = std::min<size_t>(static_cast<size_t>(std::max(limit, 0)), kept.size());
    std::vector<AppInfo> apps;
    apps.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto& app = *kept[i].app;
        apps.push_back({ app.processIdentifier(), std::move(kept[i].name), app.icon() });
    }
    return apps;
}

} // namespace tovrinel::AppsService
