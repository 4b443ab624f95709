// The precompiled test headers need a file of their own to be built with.
