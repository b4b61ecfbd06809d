#pragma once
// A synchronous load run on a worker thread (the layer refuses the main thread), with what it gave.

#include <optional>
#include <thread>

#include "platform/net/url_connection.h"

namespace net_test {

struct Loaded {
    std::optional<ns::Data> data;
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
};

inline Loaded loadOnWorker(const net::URLRequest& request) {
    Loaded loaded;
    std::thread worker([&] {
        loaded.data = net::URLConnection::sendSynchronousRequest(request, &loaded.response, &loaded.error);
    });
    worker.join();
    return loaded;
}

}  // namespace net_test
