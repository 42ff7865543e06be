// What the tile tests share: the fixtures' places, scratch folders, asking
// the service for one tile, and an HTTP server of the test's own on
// 127.0.0.1, run on its own thread and main context.
#pragma once
#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "tiles/tile_service.h"

namespace tile_test
{
inline std::string TileFixture(const std::string& name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/tiles/" + name;
}

// The map's start view, whose tiles the fixtures hold (radius 4 around it).
inline void BeijingTile(int z, int* x, int* y)
{
    double lng = 116.404, lat = 39.915;
    int n = 1 << z;
    *x = static_cast<int>((lng + 180.0) / 360.0 * n);
    double r = lat * G_PI / 180.0;
    *y = static_cast<int>((1.0 - std::log(std::tan(r) + 1.0 / std::cos(r)) / G_PI) / 2.0 * n);
}

inline std::string TempDir()
{
    gchar* d = g_dir_make_tmp("wayloom-tiles-XXXXXX", nullptr);
    std::string s = d;
    g_free(d);
    return s;
}

inline void RemoveTree(const std::string& dir)
{
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The reply to one request; a service that never answers fails the test
// instead of hanging it.
inline TileReply Ask(TileService& service, int z, int x, int y)
{
    auto answer = std::make_shared<std::promise<TileReply>>();
    auto got = answer->get_future();
    service.Request(z, x, y, [answer](TileReply r) { answer->set_value(std::move(r)); });
    if (got.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "no answer for tile " << z << "/" << x << "/" << y;
        return TileReply{false, "", "", "no answer"};
    }
    return got.get();
}

// Answers a request for /z/x/y.png with that tile of the fixture folder
// (404 when it has none), with the header `name: value` when one is given.
inline void ServeFixtureTile(SoupServerMessage* message, const char* path,
                             const char* name = nullptr, const char* value = nullptr)
{
    gchar* data = nullptr;
    gsize length = 0;
    if (!g_file_get_contents((TileFixture("colours") + path).c_str(), &data, &length, nullptr)) {
        soup_server_message_set_status(message, 404, nullptr);
        return;
    }
    if (name)
        soup_message_headers_append(soup_server_message_get_response_headers(message), name, value);
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, "image/png", SOUP_MEMORY_TAKE, data, length);
}

// Answers every request through `handle`, called on the server's thread.
class LocalServer
{
  public:
    using Handler = std::function<void(SoupServerMessage* message, const char* path)>;
    explicit LocalServer(Handler handle) : handle_(std::move(handle))
    {
        std::promise<void> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, &ready] {
            context_ = g_main_context_new();
            g_main_context_push_thread_default(context_);
            server_ = soup_server_new(nullptr, nullptr);
            soup_server_add_handler(server_, "/", Handle, this, nullptr);
            GError* error = nullptr;
            if (soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
                GSList* uris = soup_server_get_uris(server_);
                port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
                g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
            }
            if (error)
                g_error_free(error);
            ready.set_value();
            while (!stop_.load())
                g_main_context_iteration(context_, TRUE);
            g_object_unref(server_);
            g_main_context_pop_thread_default(context_);
            g_main_context_unref(context_);
        });
        started.wait();
    }
    ~LocalServer()
    {
        stop_.store(true);
        g_main_context_wakeup(context_);
        thread_.join();
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    std::string Template() const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/{z}/{x}/{y}.png";
    }
    int requests() const { return requests_.load(); }

  private:
    static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                       gpointer self)
    {
        auto* s = static_cast<LocalServer*>(self);
        s->requests_++;
        s->handle_(message, path);
    }
    Handler handle_;
    std::thread thread_;
    GMainContext* context_ = nullptr;
    SoupServer* server_ = nullptr;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
};
} // namespace tile_test
