#include "RepresentationSystem/BaseNumber.hpp"
