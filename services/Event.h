// services/Event.h: a class-wide event: handlers subscribed under a key, raised in subscription order.
//
// A key may be subscribed more than once; each Unsubscribe removes one subscription of that key. Raising
// an event without subscribers does nothing. A handler may unsubscribe itself (or others) while the event
// is being raised: the raise works on a copy.
#pragma once

#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void Subscribe(const void* key, Handler handler) { mHandlers.emplace_back(key, std::move(handler)); }
    void Unsubscribe(const void* key) {
        for (auto it = mHandlers.begin(); it != mHandlers.end(); ++it) {
            if (it->first == key) {
                mHandlers.erase(it);
                return;
            }
        }
    }
    int SubscriptionCount(const void* key) const {
        int count = 0;
        for (const auto& entry : mHandlers) {
            count += entry.first == key ? 1 : 0;
        }
        return count;
    }
    bool HasSubscribers() const { return !mHandlers.empty(); }
    void Raise(Args... args) const {
        const auto handlers = mHandlers;
        for (const auto& [key, handler] : handlers) {
            handler(args...);
        }
    }
    void Clear() { mHandlers.clear(); }

private:
    std::vector<std::pair<const void*, Handler>> mHandlers;
};
