#pragma once

#include "platform/core/clock.h"
#include "platform/media/video_renderer.h"

#include <chrono>
#include <memory>

namespace kelo {

// The engine's renderers as the loopback makes them: initialising takes no time and
// succeeds unless a test says otherwise. The counts let a test see that every renderer
// a view made was disposed again.
class LoopbackVideoRenderers final : public VideoRendererFactory {
public:
    explicit LoopbackVideoRenderers(Clock& clock);
    ~LoopbackVideoRenderers() override;
    LoopbackVideoRenderers(const LoopbackVideoRenderers&) = delete;
    LoopbackVideoRenderers& operator=(const LoopbackVideoRenderers&) = delete;

    std::unique_ptr<VideoRenderer> createVideoRenderer() override;

    // Renderers made from now on take `delay` on the clock to initialise; a delay the test
    // never lets pass is an initialisation that stalls.
    void setInitializeDelay(std::chrono::milliseconds delay);
    // Renderers made from now on fail to initialise (after the delay) with MediaError.
    void setInitializeFails(bool fails);

    struct Counts {
        int created = 0;
        int initialized = 0;
        int disposed = 0;
    };
    Counts counts() const;
    // Made and not yet disposed.
    int alive() const;

private:
    struct Shared;
    class Renderer;
    std::shared_ptr<Shared> shared_;
};

}  // namespace kelo
