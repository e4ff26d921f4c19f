#pragma once
// A batch of changes to one record file, as one atomic replacement: begun
// with the object, written by commit(), rolled back when the object goes
// without a commit (an error passed, or the caller returned early).
//
//     RecordBatch batch(file);
//     file.WriteStream(...);
//     file.WriteInteger(...);
//     batch.commit();
//
// Batches do not nest (TDataFile::BeginBatch). A failed commit leaves the
// file and the store as before the batch and raises the record store's error.

#include "recordstore/DataFile.h"

class RecordBatch {
public:
    explicit RecordBatch(TDataFile &file) : m_file(file) { m_file.BeginBatch(); }
    ~RecordBatch()
    {
        if (!m_ended)
            m_file.RollbackBatch();
    }
    RecordBatch(const RecordBatch &) = delete;
    RecordBatch &operator=(const RecordBatch &) = delete;

    void commit()
    {
        m_ended = true; // a failed commit has rolled back already
        m_file.CommitBatch();
    }

private:
    TDataFile &m_file;
    bool m_ended = false;
};
