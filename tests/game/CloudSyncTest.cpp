// The cloud save's pushes against a server that answers when the test says so: progress
// saved while a push is on its way (the page hidden, the app paused) goes up once that
// push is answered, not an interval later.
#include "engine/store/MemoryStorage.h"
#include "engine/store/PreferencesStore.h"
#include "game/services/CloudSync.h"
#include "platform/posix/SodiumAuthenticator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

namespace protocol = sdk::protocol;
using game::CloudSync;

struct PendingPush {
    protocol::SavePutRequest save;
    CloudSync::OnRevision onSaved, onConflict;
    sdk::BackendClient::OnError onError;
};

struct Server {
    std::vector<PendingPush> pushes; // in the order sent, answered or not
    CloudSync::Hooks Hooks() {
        CloudSync::Hooks hooks;
        hooks.pull = [](CloudSync::OnSave onSave, sdk::BackendClient::OnError) { onSave({}); }; // nothing saved yet
        hooks.push = [this](protocol::SavePutRequest save, CloudSync::OnRevision onSaved, CloudSync::OnRevision onConflict,
                            sdk::BackendClient::OnError onError) {
            pushes.push_back({std::move(save), std::move(onSaved), std::move(onConflict), std::move(onError)});
        };
        hooks.clock = [] { return std::chrono::steady_clock::time_point{}; }; // the interval never passes
        return hooks;
    }
};

double MoneyIn(const PendingPush& push) { return CloudSync::FiguresOf(push.save.data).balance; }

TEST(CloudSync, ProgressSavedWhilePushingGoesUpOnceThePushIsAnsweredAndOnlyThen) {
    struct Case {
        const char* name;
        std::function<void(PendingPush&)> answer;
        size_t pushesAfter; // pushes sent once the first is answered
    };
    const Case cases[] = {
        {"stored", [](PendingPush& p) { p.onSaved(1); }, 2},
        {"failed: tried again at the next interval", [](PendingPush& p) { p.onError({"offline", "PUT /v1/save failed: offline"}); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PreferencesStore store(std::make_unique<engine::MemoryStorage>(),
                                       std::make_shared<platform::SodiumAuthenticator>("cloud"));
        store.SetDouble("money", 100);
        Server server;
        CloudSync sync(store, server.Hooks());
        sync.Start(); // pulls nothing, so pushes this device's save
        ASSERT_EQ(server.pushes.size(), 1u);
        EXPECT_EQ(MoneyIn(server.pushes[0]), 100);

        store.SetDouble("money", 250); // earned, then the page is hidden before the answer
        sync.PushNow();
        EXPECT_EQ(server.pushes.size(), 1u) << "one push on its way at a time";
        c.answer(server.pushes[0]);
        ASSERT_EQ(server.pushes.size(), c.pushesAfter);
        if (c.pushesAfter == 2) {
            EXPECT_EQ(MoneyIn(server.pushes[1]), 250);
            EXPECT_EQ(server.pushes[1].save.baseRevision, 1);
            server.pushes[1].onSaved(2);
            sync.PushNow();
            EXPECT_EQ(server.pushes.size(), 2u) << "nothing new: nothing sent";
        }
    }
}

} // namespace
