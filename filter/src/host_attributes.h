// The type argument the module passes with every PutAttribute of the host's attributes.
// The host keeps it with the value. Only two values are used: the settings and some node
// attributes take kSettingAttribute, blocks, rasters, descriptors, the document and the
// other node attributes kBlockAttribute, as each call site has it.
#pragma once

#include "platform/types.h"

constexpr LONG kSettingAttribute = 0;
constexpr LONG kBlockAttribute = 2;
