#pragma once

// The database library's headers without its optional Boost adapters: the
// packaged build announces Boost, which only adds templates for Boost types
// we never bind, and would make every user of the records install Boost.
#include <soci/soci-config.h>
#undef SOCI_HAVE_BOOST
#undef SOCI_HAVE_BOOST_DATE_TIME

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
