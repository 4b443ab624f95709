# Only the firmware is measured: linking it alone keeps the bench's build to
# the firmware's module and what that module links.
set_property(TARGET ${name} PROPERTY LINK_LIBRARIES KXD4 benchmark::benchmark Threads::Threads)
