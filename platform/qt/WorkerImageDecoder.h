#pragma once

#include "platform/qt/DecodingWorker.h"
#include "platform/qt/QtImageDecoder.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tovrinel {

// Decodes as QtImageDecoder does, on the decoding worker thread, so that the main thread
// never waits for a picture. decode() answers at once: the picture of the bytes once it has
// been published, else nothing (the placeholder) while they decode, never an earlier
// picture. Each finished picture is published on the main thread, and onDecoded is called
// there, so that the island reads it at a refresh. Only the latest bytes asked for are
// decoded: bytes asked for while others decode wait in one slot, replacing whatever waited
// there, so a flood of new covers queues nothing.
class WorkerImageDecoder final : public QObject, public ImageDecoder {
public:
    explicit WorkerImageDecoder(int targetSide, QtImageDecoder::Scaling scaling = QtImageDecoder::Scaling::fill);
    // Waits for its picture being decoded, if any.
    ~WorkerImageDecoder() override;

    ImagePtr decode(std::span<const std::uint8_t> bytes) override;

    void setOnDecoded(std::function<void()> onDecoded) { onDecoded_ = std::move(onDecoded); }
    // Whether the picture of the last bytes asked for is published: for one-shot readers.
    bool isIdle() const { return !wanted_ || (published_ && published_->first == *wanted_); }

private:
    struct Worker;
    void publish(QtImageDecoder::Fingerprint fingerprint, ImagePtr image);

    int targetSide_;
    QtImageDecoder::Scaling scaling_;
    std::shared_ptr<Worker> worker_;
    std::shared_ptr<DecodingWorker> thread_;
    std::optional<QtImageDecoder::Fingerprint> wanted_;
    std::optional<std::pair<QtImageDecoder::Fingerprint, ImagePtr>> published_;
    std::function<void()> onDecoded_;
};

} // namespace tovrinel
