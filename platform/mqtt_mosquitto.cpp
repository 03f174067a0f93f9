// MQTT through libmosquitto: its own network thread keeps the connection.
#include "mqtt.h"

#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace velano {
namespace {

// Runs mosquitto_lib_init exactly once per process, however many clients start and even when
// several threads start them at once.
void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// State is shared between the caller's threads and libmosquitto's network thread: every field
// except m_mosq is read and written under m_mutex. The callbacks reach this object through the
// userdata pointer given to mosquitto_new.
class MosquittoClient final : public MqttClient {
public:
    // Forces the network thread down (loop_stop with true) instead of waiting for it, so
    // destroying a started client that was never stopped does not hang; after stop() m_mosq is
    // null and nothing is done here.
    ~MosquittoClient() override
    {
        if (m_mosq) {
            mosquitto_disconnect(m_mosq);
            mosquitto_loop_stop(m_mosq, true);
            mosquitto_destroy(m_mosq);
        }
    }

    bool start(const MqttOptions &options) override
    {
        initLibrary();
        // Passes this as userdata, which arrives as the self argument of every callback; a null
        // client id lets the library choose one. A clean session is requested, so the broker keeps
        // no subscriptions from one connect to the next.
        m_mosq = mosquitto_new(options.clientId.empty() ? nullptr : options.clientId.c_str(), true, this);
        if (!m_mosq)
            return fail("the MQTT client cannot be made");
        mosquitto_connect_callback_set(m_mosq, &MosquittoClient::onConnect);
        mosquitto_disconnect_callback_set(m_mosq, &MosquittoClient::onDisconnect);
        mosquitto_message_callback_set(m_mosq, &MosquittoClient::onMessage);
        mosquitto_publish_callback_set(m_mosq, &MosquittoClient::onPublish);
        // The wait between reconnects starts at 2 s and grows toward at most 60 s, because the
        // last argument asks for exponential backoff.
        mosquitto_reconnect_delay_set(m_mosq, 2, 60, true);
        if (!options.user.empty() &&
            mosquitto_username_pw_set(m_mosq, options.user.c_str(),
                                      options.password.empty() ? nullptr : options.password.c_str()) !=
                MOSQ_ERR_SUCCESS)
            return fail("the broker login cannot be set");
        // The will goes out at QoS 1 with its payload length passed explicitly, so payloads
        // containing zero bytes are kept whole.
        if (options.will &&
            mosquitto_will_set(m_mosq, options.will->topic.c_str(), static_cast<int>(options.will->payload.size()),
                               options.will->payload.data(), 1, options.will->retained) != MOSQ_ERR_SUCCESS)
            return fail("the last will cannot be set");
        if (options.tls) {
            const char *caFile = options.caFile.empty() ? nullptr : options.caFile.c_str();
            // Exactly one of caFile and caPath is set: without a CA file, the system certificate
            // directory is used instead.
            const char *caPath = caFile ? nullptr : "/etc/ssl/certs";
            if (const int rc = mosquitto_tls_set(m_mosq, caFile, caPath, nullptr, nullptr, nullptr);
                rc != MOSQ_ERR_SUCCESS)
                return fail(std::string("TLS cannot be set up: ") + mosquitto_strerror(rc));
        }
        // The first connect may fail (broker down): the network thread keeps trying.
        const int rc = mosquitto_connect_async(m_mosq, options.host.c_str(), options.port, options.keepAliveSeconds);
        // MOSQ_ERR_ERRNO reports a system-level connect error, such as an unreachable broker. It
        // is accepted because the network thread started next keeps retrying.
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO)
            return fail(std::string("cannot connect to ") + options.host + ": " + mosquitto_strerror(rc));
        if (const int loop = mosquitto_loop_start(m_mosq); loop != MOSQ_ERR_SUCCESS)
            return fail(std::string("the MQTT thread cannot start: ") + mosquitto_strerror(loop));
        return true;
    }

    void publish(const std::string &topic, const std::string &payload, bool retain) override
    {
        if (!m_mosq)
            return;
        {
            std::lock_guard lock(m_mutex);
            ++m_unacknowledged; // before the acknowledgement can arrive
        }
        // Every publish uses QoS 1. When the library refuses the message, the count is taken back
        // so that stop() does not wait for an acknowledgement that will never come.
        if (mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                              retain) != MOSQ_ERR_SUCCESS) {
            std::lock_guard lock(m_mutex);
            --m_unacknowledged;
        }
    }

    void subscribe(const std::string &pattern, std::function<void(const MqttMessage &)> handler) override
    {
        std::lock_guard lock(m_mutex);
        m_subscriptions.push_back({pattern, std::move(handler)});
        // While disconnected, the pattern is only recorded; onConnect sends it once the connection
        // comes up.
        if (m_mosq && m_connected)
            mosquitto_subscribe(m_mosq, nullptr, pattern.c_str(), 1);
    }

    bool connected() const override
    {
        std::lock_guard lock(m_mutex);
        return m_connected;
    }

    void stop() override
    {
        if (!m_mosq)
            return;
        // What was published goes out first, as far as a connected broker takes it.
        {
            std::unique_lock lock(m_mutex);
            // Waits at most kFlushTimeout (5 s) for onPublish to bring the count down to zero; on
            // timeout it disconnects anyway, and any message still pending is dropped.
            m_acknowledged.wait_for(lock, kFlushTimeout, [this] { return m_unacknowledged <= 0; });
        }
        mosquitto_disconnect(m_mosq);
        // false lets the network thread finish the disconnect and exit by itself, so destroy runs
        // only after the thread is gone.
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
        std::lock_guard lock(m_mutex);
        m_connected = false;
    }

    std::string lastError() const override
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    struct Subscription {
        std::string pattern;
        std::function<void(const MqttMessage &)> handler;
    };

    bool fail(const std::string &error)
    {
        std::lock_guard lock(m_mutex);
        m_error = error;
        return false;
    }

    static void onConnect(mosquitto *mosq, void *self, int rc)
    {
        auto *client = static_cast<MosquittoClient *>(self);
        std::lock_guard lock(client->m_mutex);
        // Runs on the network thread after every connect attempt, reconnects included. rc 0 means
        // the broker accepted; any other value is a refusal, and its text is stored in m_error.
        client->m_connected = rc == 0;
        if (rc != 0) {
            client->m_error = std::string("the broker refused the connection: ") + mosquitto_connack_string(rc);
            return;
        }
        // Every recorded subscription is sent again on each successful connect, because the clean
        // session leaves none on the broker.
        for (const Subscription &s : client->m_subscriptions)
            mosquitto_subscribe(mosq, nullptr, s.pattern.c_str(), 1);
    }

    static void onPublish(mosquitto *, void *self, int)
    {
        auto *client = static_cast<MosquittoClient *>(self);
        std::lock_guard lock(client->m_mutex);
        // Each QoS 1 acknowledgement lowers the count raised in publish and wakes stop() if it is
        // waiting.
        --client->m_unacknowledged;
        client->m_acknowledged.notify_all();
    }

    static void onDisconnect(mosquitto *, void *self, int)
    {
        auto *client = static_cast<MosquittoClient *>(self);
        std::lock_guard lock(client->m_mutex);
        client->m_connected = false;
    }

    static void onMessage(mosquitto *, void *self, const mosquitto_message *message)
    {
        auto *client = static_cast<MosquittoClient *>(self);
        // The payload is copied with its explicit length, so binary payloads are not cut short at
        // a zero byte.
        MqttMessage copy{
            message->topic,
            std::string(static_cast<const char *>(message->payload), static_cast<size_t>(message->payloadlen)),
            message->retain};
        // Handlers are copied out under the lock and called only after it is released, so a
        // handler may call subscribe, connected or lastError without deadlocking on the
        // non-recursive mutex.
        std::vector<std::function<void(const MqttMessage &)>> handlers;
        {
            std::lock_guard lock(client->m_mutex);
            for (const Subscription &s : client->m_subscriptions) {
                bool matches = false;
                // A message reaches one handler call for each matching subscription, in the order
                // the subscriptions were added.
                mosquitto_topic_matches_sub(s.pattern.c_str(), message->topic, &matches);
                if (matches)
                    handlers.push_back(s.handler);
            }
        }
        for (const auto &handler : handlers) {
            try {
                handler(copy);
            } catch (...) {
                // Nothing crosses the network thread.
            }
        }
    }

    static constexpr std::chrono::seconds kFlushTimeout{5};

    mosquitto *m_mosq = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_acknowledged;
    int m_unacknowledged = 0;
    bool m_connected = false;
    std::string m_error;
    std::vector<Subscription> m_subscriptions;
};

} // namespace

std::unique_ptr<MqttClient> makeMqttClient()
{
    return std::make_unique<MosquittoClient>();
}

} // namespace velano
