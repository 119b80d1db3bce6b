// An open movie file is closed off the window's thread: closing asks its drive, which a
// share that fell asleep holds. The object handed over is ended on the worker in every
// case, even when the worker is done before the caller has returned.
#include "platform/player/DriveReading.h"

#include "platform/Workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

struct Ending {
    std::thread::id caller;
    std::atomic<int>* onCaller = nullptr;
    std::atomic<int>* ended = nullptr;
    ~Ending() {
        if (std::this_thread::get_id() == caller) ++*onCaller;
        ++*ended;
    }
};

TEST(DriveReading, AnObjectHandedOverIsEndedOnAWorkerEveryTime) {
    // Many, as the worker and the caller race to let go of it.
    constexpr int kObjects = 3000;
    std::atomic<int> onCaller{0};
    std::atomic<int> ended{0};
    for (int i = 0; i < kObjects; ++i) {
        auto object = std::make_unique<Ending>();
        object->caller = std::this_thread::get_id();
        object->onCaller = &onCaller;
        object->ended = &ended;
        DriveReading::closeOffThread(std::move(object));
    }
    EXPECT_EQ(Workers::waitForAll(std::chrono::minutes(1)), 0);
    EXPECT_EQ(ended.load(), kObjects);
    EXPECT_EQ(onCaller.load(), 0) << "ended on the caller's thread";
}

}  // namespace
