#pragma once

// Owned GLib and GObject values, for every layer that talks to GLib: the GTK backend and the
// update's HTTP client. GLib only: nothing of GTK or WebKit comes in with it.
#include <glib-object.h>

#include <memory>
#include <string>

namespace orvane::host {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};

// One owned reference to a GObject, released on scope exit.
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

// Takes a reference the caller already owns (a constructor's result, a transfer-full return).
template <class T>
GRef<T> adopt(T* object) {
    return GRef<T>(object);
}

// Adds a reference of our own to an object someone else owns.
template <class T>
GRef<T> retain(T* object) {
    if (object) g_object_ref(object);
    return GRef<T>(object);
}

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GChars = std::unique_ptr<gchar, GFree>;

struct GVariantUnref {
    void operator()(GVariant* variant) const {
        if (variant) g_variant_unref(variant);
    }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GBytesUnref {
    void operator()(GBytes* bytes) const {
        if (bytes) g_bytes_unref(bytes);
    }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// Collects a GError out-parameter: `GErrorSlot e; f(..., e.out()); if (e) ...`.
class GErrorSlot {
  public:
    GError** out() { return &raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    std::string message() const { return raw_ ? raw_->message : ""; }
    const GError* get() const { return raw_; }
    ~GErrorSlot() {
        if (raw_) g_error_free(raw_);
    }

  private:
    GError* raw_ = nullptr;
};

inline std::string to_string(const gchar* text) {
    return text ? std::string(text) : std::string();
}

}  // namespace orvane::host
