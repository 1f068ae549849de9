#pragma once
/// GTK functions that wxWidgets does not wrap, looked up by name in the GTK
/// library that wxWidgets has already loaded, so that the build needs no GTK
/// headers of its own.

#ifdef __WXGTK__

namespace tovlin {

/// The address of the loaded function `name`, or nullptr when there is none.
void* FindGtkSymbol(const char* name);

/// Sets `fn` to the loaded function `name`, or to nullptr when there is none.
template <class Fn>
void FindGtkFunction(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(FindGtkSymbol(name));
}

/// The loaded function `name` as a `Fn`, or nullptr when there is none.
template <class Fn>
Fn GtkFunction(const char* name) {
    return reinterpret_cast<Fn>(FindGtkSymbol(name));
}

}  // namespace tovlin

#endif
