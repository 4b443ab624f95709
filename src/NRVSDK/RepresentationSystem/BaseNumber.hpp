#pragma once

// A number with its unit of measure; filled in as the representation system grows.
class BaseNumber;
