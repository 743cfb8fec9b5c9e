#pragma once
#include <sdk/Windows.h>
