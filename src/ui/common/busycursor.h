#pragma once

namespace cb {

// The busy mouse pointer for the lifetime of the guard: set by the constructor, taken back by
// the destructor, or earlier by restore() (before a message box, say). Guards nest, as the
// application's override cursors do.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void restore();

private:
    bool m_active = true;
};

} // namespace cb
