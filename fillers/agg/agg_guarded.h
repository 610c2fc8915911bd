// agg_guarded: one AGG object held in place, whose destructor can be
// skipped once an allocation inside it has thrown.
//
// AGG allocates with plain new[], so exhausted memory reaches its callers as
// std::bad_alloc. Most of its containers stay sound when that happens, but
// pod_vector::capacity and pod_array::resize (the rasterizer's sorted cells,
// the scanlines' spans and covers, gsv_text's buffer) free their old array
// before allocating the new one and keep the freed pointer when the
// allocation throws: such an object can then be neither used nor destroyed.
// Whoever catches the throw calls abandon() on every object the throwing
// call could have grown; an abandoned object is never destroyed, and the
// blocks it still owns stay allocated until the process exits.
#ifndef FILLERS_AGG_AGG_GUARDED_H
#define FILLERS_AGG_AGG_GUARDED_H

#include <new>

template <class T> class agg_guarded
{
public:
    agg_guarded() { new (storage) T(); }
    agg_guarded(const agg_guarded&) = delete;
    agg_guarded& operator=(const agg_guarded&) = delete;
    ~agg_guarded()
    {
        if (sound) get().~T();
    }

    T& get() { return *std::launder(reinterpret_cast<T*>(storage)); }
    T& operator*() { return get(); }
    T* operator->() { return &get(); }

    // After a throw from inside the object: never touch it again.
    void abandon() { sound = false; }
    bool abandoned() const { return !sound; }

private:
    alignas(T) unsigned char storage[sizeof(T)];
    bool sound = true;
};

#endif
