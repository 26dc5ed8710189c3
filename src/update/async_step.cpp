/*
 * The wait state lives on the heap apart from AsyncStep, so a GIO completion arriving after the
 * waiter is gone still has somewhere to land. data() marks the call started, and done() stores the
 * result or frees abandoned state. The destructor decides which side deletes.
 */
#include "update/async_step.hpp"

#include "host/gobject_ref.hpp"

namespace orvane::update {

struct AsyncStep::State {
    host::GRef<GAsyncResult> result;
    bool started = false;
    // The waiter has gone: the completion, if it ever comes, deletes the state.
    bool abandoned = false;
};

AsyncStep::AsyncStep() : state_(new State) {}

AsyncStep::~AsyncStep() {
    // Not yet started, or already completed: no callback can still reach the state, so it is
    // deleted here.
    if (!state_->started || state_->result) {
        delete state_;
    } else {
        state_->abandoned = true;
    }
}

gpointer AsyncStep::data() {
    state_->started = true;
    return state_;
}

void AsyncStep::done(GObject*, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (state->abandoned) {
        delete state;
        return;
    }
    state->result = host::retain(result);
}

GAsyncResult* AsyncStep::wait(GMainContext* context, const std::function<bool()>& give_up) {
    while (!state_->result) {
        if (give_up()) return nullptr;
        g_main_context_iteration(context, TRUE);
    }
    return state_->result.get();
}

}  // namespace orvane::update
