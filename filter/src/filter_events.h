// The import filter's outgoing interface _IVnFilterEvents: one connection point whose sink
// list the filter's event firings walk, in the order the sinks were advised.
#pragma once

#include "host/filter_interfaces.h"
#include "platform/atl/atlcom.h"

template <class T>
class CProxy_IVnFilterEvents : public IConnectionPointImpl<T, &IID__IVnFilterEvents> {};
