#pragma once
#include "stub_page.h"
