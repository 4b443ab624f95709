// A further pool that replaces only the host's working set.
inline constexpr kx3::PoolObject<kx3::VTType::WorkingSet> GuestWorkingSet{256};
inline constexpr kx3::PoolObject<kx3::VTType::DataMask> GuestMask{4068};
