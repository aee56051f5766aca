#pragma once

#include <QVariant>

#include <array>

namespace cb {

// The program-wide record buffer through which a window hands values to a modal dialog and
// gets them back: ten slots (0..9), each a number, a text, Null or nothing (an invalid
// QVariant). The cancelled flag is cleared by every OK/Cancel dialog when it opens and set
// only when its Cancel button closes it. The menu selection code travels in slot 1.
class RecordBuffer {
public:
    static constexpr int SlotCount = 10;

    QVariant& operator[](int slot) { return m_slots.at(static_cast<std::size_t>(slot)); }
    const QVariant& operator[](int slot) const { return m_slots.at(static_cast<std::size_t>(slot)); }

    int menuSelection() const { return m_slots[1].toInt(); }
    void setMenuSelection(int code) { m_slots[1] = code; }

    // Empties every slot and clears the cancelled flag.
    void clear()
    {
        m_slots = {};
        cancelled = false;
    }

    bool cancelled = false;

private:
    std::array<QVariant, SlotCount> m_slots{};
};

} // namespace cb
