/*
 * Sends the game's backend requests through the page's fetch and reports the outcome on the
 * main-thread queue. A request goes to Call, which can renew the session once, and on to Tries,
 * which repeats failed tries and starts the fetch; the page answers through egg_fetch_done, which
 * finds the waiting callback in Pending by its id. Work under way holds the shared m_self cell
 * instead of the client and checks it at each step, so clearing the cell cancels everything. A
 * login has to be delivered before GetServerTime, GetSave or PutSave sends anything.
 */
#include "platform/web/FetchBackendClient.h"

#include "engine/loop/MainThreadQueue.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>

namespace platform {

namespace protocol = sdk::protocol;

namespace {

// Starts one fetch; the page calls egg_fetch_done(id, ...) when it ends.
EM_JS(void, egg_fetch, (int id, const char* method, const char* path, const char* body, const char* token,
                        int timeoutMs), {
    EggTower.net.send(id, UTF8ToString(method), UTF8ToString(path), UTF8ToString(body), UTF8ToString(token),
                      timeoutMs);
});
// A malloc'ed copy of the body (or the failure) of the fetch that has ended.
EM_JS(char*, egg_fetch_body, (int id), {
    var text = EggTower.net.take(id);
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
EM_JS(int, egg_use_server, (), { return EggTower.net.useServer ? 1 : 0; });
EM_JS(void, egg_net_session, (const char* token), { EggTower.net.session(UTF8ToString(token)); });

// The fetches under way, by the id the page reports them with.
std::map<int, std::function<void(sdk::HttpReply)>>& Pending() {
    // One map for all clients and without a lock, so it has to be used from a single thread.
    static std::map<int, std::function<void(sdk::HttpReply)>> pending;
    return pending;
}
// Counts across all clients, because they share Pending and an id must name one fetch only.
int g_nextId = 1;

// Runs `work` after `ms` milliseconds on the browser's event loop.
void After(std::chrono::milliseconds ms, std::function<void()> work) {
    // The C callback can carry just a pointer, so the work travels on the heap, and the unique_ptr
    // in the callback frees it after its single run. The timer is not cancelled when a client
    // goes, so the work has to check for that itself.
    auto* job = new std::function<void()>(std::move(work));
    emscripten_async_call(
        [](void* arg) {
            std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(arg));
            (*run)();
        },
        job, static_cast<int>(ms.count()));
}

} // namespace

// C linkage gives the page a plain name to call, and EMSCRIPTEN_KEEPALIVE stops the linker from
// dropping a function that no C++ code calls.
extern "C" EMSCRIPTEN_KEEPALIVE void egg_fetch_done(int id, int status, double roundTripMs, int retryAfterSeconds) {
    FetchBackendClient::OnFetchDone(id, status, roundTripMs, retryAfterSeconds);
}

bool FetchBackendClient::PageUsesServer() { return egg_use_server() != 0; }

void FetchBackendClient::OnFetchDone(int id, int status, double roundTripMs, int retryAfterSeconds) {
    // Fetched and freed before the lookup, so the copy does not leak when nobody waits for this
    // id.
    char* text = egg_fetch_body(id);
    sdk::HttpReply reply;
    // A status of 0 or less means there was no HTTP answer; the text is then the reason and goes
    // to transportError instead of body.
    reply.status = status > 0 ? status : sdk::HttpReply::NoAnswer;
    (status > 0 ? reply.body : reply.transportError) = text;
    std::free(text);
    reply.roundTrip = std::chrono::milliseconds(static_cast<long long>(roundTripMs));
    reply.retryAfter = std::chrono::seconds(retryAfterSeconds > 0 ? retryAfterSeconds : 0);
    const auto it = Pending().find(id);
    if (it == Pending().end()) return;
    // Moved out and erased before it runs, because the callback may start another fetch and so
    // change Pending, and a finished id must not be found again.
    auto onReply = std::move(it->second);
    Pending().erase(it);
    onReply(std::move(reply));
}

FetchBackendClient::FetchBackendClient(engine::MainThreadQueue& queue, FetchBackendOptions options)
    : m_queue(queue), m_options(std::move(options)) {}

// Every copy of m_self sees this null, so replies, back-off timers and queued calls end silently,
// with neither the success nor the error callback run.
FetchBackendClient::~FetchBackendClient() { *m_self = nullptr; }

// Sends one try. If the retry policy answers with a wait, the same request goes out again after it
// with attempt + 1; if not, the reply goes to onReply as it is. method and path stay bare pointers
// through all the waits, so they must outlive the request, as string literals do.
void FetchBackendClient::Tries(const char* method, const char* path, std::string body, bool authenticated,
                               int attempt, OnReply onReply) {
    const int id = g_nextId++;
    // Built for each try, so a request repeated after a renewed login carries the new token.
    const std::string token = authenticated ? std::string(protocol::BearerPrefix) + m_token : std::string();
    // Registered before the fetch starts, so that its answer finds the callback. body is copied,
    // not moved, because egg_fetch still reads it below.
    Pending()[id] = [self = m_self, method, path, body, authenticated, attempt,
                     onReply = std::move(onReply)](sdk::HttpReply reply) mutable {
        FetchBackendClient* client = *self;
        if (!client) return;
        const auto wait = client->m_options.retry.NextWait(reply, attempt);
        if (!wait) return onReply(std::move(reply));
        After(*wait, [self, method, path, body = std::move(body), authenticated, attempt,
                      onReply = std::move(onReply)]() mutable {
            if (FetchBackendClient* c = *self)
                c->Tries(method, path, std::move(body), authenticated, attempt + 1, std::move(onReply));
        });
    };
    egg_fetch(id, method, path, body.c_str(), token.c_str(), m_options.timeoutMs);
}

void FetchBackendClient::Call(const char* method, const char* path, std::string body, bool authenticated,
                              OnReply onReply) {
    // body is needed twice, for the tries now and for a repeat after a renewal, so both get a
    // copy. The reply that arrives here is the one left when the retries are over.
    Tries(method, path, body, authenticated, 1,
          [self = m_self, method, path, body, authenticated, onReply = std::move(onReply)](sdk::HttpReply reply) mutable {
              FetchBackendClient* client = *self;
              if (!client) return;
              // A renewal needs an earlier login to repeat. Without one, or for a request sent
              // without a token, the 401 goes straight to the caller.
              if (reply.status != 401 || !authenticated || !client->m_lastLogin) return onReply(std::move(reply));
              // The session expired (or the server forgot it): log in again once, then retry.
              client->LoginNow(*client->m_lastLogin, [self, method, path, body = std::move(body),
                                                      reply = std::move(reply), onReply = std::move(onReply)](
                                                         sdk::HttpReply login) mutable {
                  FetchBackendClient* c = *self;
                  if (!c) return;
                  // The caller gets the 401 of its own request, not the failure of a login it
                  // never asked for.
                  if (!login.Ok()) return onReply(std::move(reply));
                  // Goes to Tries and not to Call, so a second 401 is handed on instead of
                  // starting another login. Attempts count from 1 again.
                  c->Tries(method, path, std::move(body), true, 1, std::move(onReply));
              });
          });
}

// Sent as unauthenticated, so a 401 to the login itself cannot start a renewal and loop. login is
// taken by value because a renewal passes m_lastLogin, which is overwritten when the answer
// arrives.
void FetchBackendClient::LoginNow(protocol::LoginRequest login, OnReply onReply) {
    // A statement of its own: login is moved into the callback below, and C++ does not fix the
    // order in which arguments are evaluated.
    std::string body = protocol::Dump(login);
    Call("POST", protocol::LoginPath, std::move(body), false,
         [self = m_self, login = std::move(login), onReply = std::move(onReply)](sdk::HttpReply reply) mutable {
             FetchBackendClient* client = *self;
             if (!client) return;
             if (reply.Ok()) {
                 protocol::LoginResponse answer;
                 std::string error;
                 if (protocol::Parse(reply.body, answer, error)) {
                     // Token and login data are replaced only once the answer has been parsed; a
                     // failed login leaves the former ones in place.
                     client->m_token = answer.sessionToken;
                     client->m_lastLogin = std::move(login);
                     egg_net_session(client->m_token.c_str());
                 } else {
                     reply.status = sdk::HttpReply::Garbled;
                     reply.transportError = error;
                 }
             }
             onReply(std::move(reply));
         });
}

void FetchBackendClient::Login(const char* request, protocol::LoginRequest login, OnSuccess onSuccess,
                               OnError onError) {
    std::string error;
    // FromJson writes back into login, so what is sent is the request as the protocol reads it.
    if (!protocol::FromJson(protocol::ToJson(login), login, error)) {
        // Refused before it leaves the device, with the reason the server would give.
        return Fail(std::move(onError), sdk::MakeBackendError(request, error));
    }
    LoginNow(std::move(login), [self = m_self, request, onSuccess = std::move(onSuccess),
                                onError = std::move(onError)](sdk::HttpReply reply) mutable {
        FetchBackendClient* client = *self;
        if (!client) return;
        if (!reply.Ok()) return client->Fail(std::move(onError), sdk::ReplyError(request, reply));
        client->m_queue.Post([self, onSuccess = std::move(onSuccess)] {
            FetchBackendClient* c = *self;
            if (!c) return;
            // Set when the queue runs, not when the token arrives, so the other requests are still
            // refused in between. It comes before onSuccess, which can therefore send one at once.
            // Nothing sets it back to false.
            c->m_loggedIn = true;
            if (onSuccess) onSuccess();
        });
    });
}

void FetchBackendClient::LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId,
                                                  bool createAccount, OnSuccess onSuccess, OnError onError) {
    Login("LoginWithAndroidDeviceId",
          {std::string(protocol::AndroidKind), deviceId, titleId.empty() ? m_options.titleId : titleId, createAccount},
          std::move(onSuccess), std::move(onError));
}

void FetchBackendClient::LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId,
                                              bool createAccount, OnSuccess onSuccess, OnError onError) {
    Login("LoginWithIOSDeviceId",
          {std::string(protocol::IOSKind), deviceId, titleId.empty() ? m_options.titleId : titleId, createAccount},
          std::move(onSuccess), std::move(onError));
}

void FetchBackendClient::LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                                           OnError onError) {
    // This call has no title parameter, so the configured title is used.
    Login("LoginWithCustomId", {std::string(protocol::CustomKind), customId, m_options.titleId, createAccount},
          std::move(onSuccess), std::move(onError));
}

void FetchBackendClient::GetServerTime(OnTime onTime, OnError onError) {
    if (!m_loggedIn) return Fail(std::move(onError), sdk::MakeBackendError("GetServerTime", std::string(NotLoggedIn)));
    Call("GET", protocol::TimePath, {}, true,
         [self = m_self, onTime = std::move(onTime), onError = std::move(onError)](sdk::HttpReply reply) mutable {
             FetchBackendClient* client = *self;
             if (!client) return;
             protocol::TimeResponse answer;
             std::string error;
             if (reply.Ok() && protocol::Parse(reply.body, answer, error)) {
                 // Half the round trip stands for the answer's way back: a server time of 10000 ms
                 // and a round trip of 80 ms give 10040. It is worked out on arrival, so time
                 // spent in the queue is not included.
                 const sdk::ServerTime time =
                     sdk::ServerTime(std::chrono::milliseconds(answer.serverTimeMs)) + reply.roundTrip / 2;
                 // The client may be destroyed between posting and running, so the cell is checked
                 // again inside the queued call.
                 client->m_queue.Post([self, onTime = std::move(onTime), time] {
                     if (*self && onTime) onTime(time);
                 });
                 return;
             }
             client->Fail(std::move(onError),
                          reply.Ok() ? sdk::MakeBackendError("GetServerTime", "bad answer from the server", error)
                                     : sdk::ReplyError("GetServerTime", reply));
         });
}

void FetchBackendClient::GetSave(OnSave onSave, OnError onError) {
    if (!m_loggedIn) return Fail(std::move(onError), sdk::MakeBackendError("GetSave", std::string(NotLoggedIn)));
    Call("GET", protocol::SavePath, {}, true,
         [self = m_self, onSave = std::move(onSave), onError = std::move(onError)](sdk::HttpReply reply) mutable {
             FetchBackendClient* client = *self;
             if (!client) return;
             protocol::SaveState answer;
             std::string error;
             if (reply.Ok() && protocol::Parse(reply.body, answer, error)) {
                 client->m_queue.Post([self, onSave = std::move(onSave), answer = std::move(answer)] {
                     if (*self && onSave) onSave(answer);
                 });
                 return;
             }
             // An Ok reply reaches this point only when its body could not be parsed; anything
             // else is reported by its status or transport error.
             client->Fail(std::move(onError), reply.Ok()
                                                  ? sdk::MakeBackendError("GetSave", "bad answer from the server", error)
                                                  : sdk::ReplyError("GetSave", reply));
         });
}

void FetchBackendClient::PutSave(protocol::SavePutRequest save, OnSaved onSaved, OnConflict onConflict,
                                 OnError onError) {
    if (!m_loggedIn) return Fail(std::move(onError), sdk::MakeBackendError("PutSave", std::string(NotLoggedIn)));
    // Both outcomes the server can decide, saved and conflict, carry a revision; which callback
    // runs depends on the status.
    Call("PUT", protocol::SavePath, protocol::Dump(save), true,
         [self = m_self, onSaved = std::move(onSaved), onConflict = std::move(onConflict),
          onError = std::move(onError)](sdk::HttpReply reply) mutable {
             FetchBackendClient* client = *self;
             if (!client) return;
             std::string error;
             if (reply.Ok()) {
                 protocol::SavePutResponse answer;
                 if (protocol::Parse(reply.body, answer, error)) {
                     client->m_queue.Post([self, onSaved = std::move(onSaved), r = answer.revision] {
                         if (*self && onSaved) onSaved(r);
                     });
                     return;
                 }
             } else if (reply.status == 409) {
                 // A 409 counts as a conflict only if its body can be read and names a revision.
                 // Otherwise onConflict would have nothing to pass on, and the case ends below as
                 // a bad answer.
                 protocol::ErrorResponse answer;
                 if (protocol::Parse(reply.body, answer, error) && answer.revision) {
                     client->m_queue.Post([self, onConflict = std::move(onConflict), r = *answer.revision] {
                         if (*self && onConflict) onConflict(r);
                     });
                     return;
                 }
             }
             client->Fail(std::move(onError), reply.Ok() || reply.status == 409
                                                  ? sdk::MakeBackendError("PutSave", "bad answer from the server", error)
                                                  : sdk::ReplyError("PutSave", reply));
         });
}

// Errors found before sending, such as a missing login, take the same queue as those from the
// server. An empty onError drops the error.
void FetchBackendClient::Fail(OnError onError, sdk::BackendError error) {
    m_queue.Post([self = m_self, onError = std::move(onError), error = std::move(error)] {
        if (*self && onError) onError(error);
    });
}

} // namespace platform
