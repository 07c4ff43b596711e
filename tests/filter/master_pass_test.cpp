#include "callback_fixture.h"
