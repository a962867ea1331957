// The default backend, run inside the game's process: it keeps its accounts in a text
// file in a folder of its own and answers the server time from the machine's UTC clock.
// Main thread only: it answers at once, by posting to the main-thread queue.
#pragma once

#include "sdk/backend/BackendClient.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace engine {
class MainThreadQueue;
}

namespace sdk {

class EmbeddedBackend final : public BackendClient {
public:
    using Clock = std::function<ServerTime()>;

    static constexpr std::string_view DefaultTitleId = "EggTower";
    static constexpr std::string_view AccountsFileName = "accounts.txt";
    // Longest title, device or custom identifier accepted, in bytes.
    static constexpr std::size_t MaxIdBytes = 128;

    // Loads the accounts kept in `folder`, creating the folder when missing. Storage
    // problems are logged as warnings; the backend then keeps new accounts for this run
    // only. An empty clock means the system clock. Answers are posted to `queue`.
    EmbeddedBackend(engine::MainThreadQueue& queue, std::filesystem::path folder, Clock clock = {});

    std::string TitleId() const override { return m_titleId; }
    void SetTitleId(std::string titleId) { m_titleId = std::move(titleId); }

    void LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                                  OnSuccess onSuccess, OnError onError) override;
    void LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId, bool createAccount,
                              OnSuccess onSuccess, OnError onError) override;
    void LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                           OnError onError) override;
    // Answers with the clock's value at the time of the call.
    void GetServerTime(OnTime onTime, OnError onError) override;

    std::filesystem::path AccountsFile() const { return m_folder / AccountsFileName; }
    std::size_t AccountCount() const { return m_accounts.size(); }

private:
    struct Session {
        bool loggedIn = false;
    };

    void Login(std::string_view kind, std::string_view request, std::string_view idName,
               const std::string& titleId, const std::string& id, bool createAccount, OnSuccess onSuccess,
               OnError onError);
    void Fail(OnError onError, BackendError error);
    void LoadAccounts();
    void StoreAccount(const std::string& line);

    engine::MainThreadQueue& m_queue;
    std::filesystem::path m_folder;
    Clock m_clock;
    std::string m_titleId{DefaultTitleId};
    // One entry per account, as stored: "<kind>\t<title>\t<id>" with title and id escaped.
    std::set<std::string> m_accounts;
    // Shared with answers still in the queue, which may outlive the backend.
    std::shared_ptr<Session> m_session = std::make_shared<Session>();
    bool m_storageFailed = false;
};

} // namespace sdk
