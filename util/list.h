// Generic helpers on standard lists: a membership test and a writer that
// dumps a whole list as "(a, b, c)".
#ifndef UTIL_LIST_H
#define UTIL_LIST_H

#include <list>
#include <ostream>

template <class T>
bool item_in(const std::list<T>& l, const T& x)
{
    for (const T& element : l)
        if (element == x)
            return true;
    return false;
}

// The stream is flushed after each element and after the ")", so that a
// dump cut short by the end of the program still shows what it reached.
template <class T>
std::ostream& operator<<(std::ostream& os, const std::list<T>& l)
{
    os << "(";
    const char* separateur = "";
    for (const T& element : l) {
        os << separateur << element << std::flush;
        separateur = ", ";
    }
    return os << ")" << std::flush;
}

#endif
