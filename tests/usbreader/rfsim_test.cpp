#include "reader_fixtures.h"
