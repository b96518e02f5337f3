// SPDX-License-Identifier: MIT
#pragma once
// A test reaches the window's controls as assistive tools do: by their objectName.

#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

// The control of type T named Name below Root (the window, or a page's panel). A control that
// is not there fails the test: the exception ends it, and the test says which control it missed.
template <class T> T* Control(const QObject& Root, const char* Name) {
    T* const found = Root.findChild<T*>(QString::fromLatin1(Name));
    if (found == nullptr) {
        ADD_FAILURE() << "no control named " << Name << " of the type asked for";
        throw std::logic_error(std::string("no control named ") + Name);
    }
    return found;
}
