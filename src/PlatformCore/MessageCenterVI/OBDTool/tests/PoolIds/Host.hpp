// The ids of a host pool, in the form the pool generator writes them.
inline constexpr kx3::PoolObject<kx3::VTType::WorkingSet> HostWorkingSet{256};
inline constexpr kx3::PoolObject<kx3::VTType::SoftKeyMask> HostKeys{1004};
inline constexpr kx3::PoolObject<kx3::VTType::DataMask> HostMask{1193};
