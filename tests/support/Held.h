// Held.h
//
// One reference on a reference-counted object for the scope of a test: given back at the end of the scope, so that
// a failed assertion leaks nothing. Made from CreateNew's result, which may be null.
#pragma once

namespace KQTest
{
template <class T>
class Held
{
public:
    explicit Held(T* pObject) : m_pObject(pObject) {}
    ~Held()
    {
        if (m_pObject)
            m_pObject->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    T& operator*() const { return *m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

    // Gives the reference back now; the object may end here.
    void Release()
    {
        T* pObject = m_pObject;
        m_pObject = nullptr;
        if (pObject)
            pObject->Release();
    }

private:
    T* m_pObject;
};
} // namespace KQTest
